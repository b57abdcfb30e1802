#pragma once
// The account sheets on a private X server under a window manager, as a person sees them:
// a fixture that shows the window's view there with the window's English texts, whether a
// sheet is up on the screen, what is wrong with how a text is shown on a sheet (read from
// the widgets, never from pixels), the agent's answer to a sign-out it could not keep (the
// keyring locked), and the test program's main, which starts the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <initializer_list>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/XTestDesktop.h"
#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "Platform/plist/Value.h"
#include "testing/Patience.h"

namespace prefpane::testing {

// Whether the sheet is up on the screen, its queue's animations run on.
inline bool shownOnScreen(QWidget* sheet, ManualAnimationDriver& animations) {
  animations.advanceBy(100);
  const QWindow* window = sheet->window()->windowHandle();
  return sheet->isVisible() && window && window->isExposed();
}

// What is wrong with how `text` is shown on the sheet: not all of its lines fit its frame,
// it reaches out of the sheet or under one of `buttons`, or a point on its last line is
// covered by another widget.
inline std::vector<std::string> textFaults(QWidget* sheet, CorvaneTextFieldView* text,
                                           std::initializer_list<QWidget*> buttons) {
  std::vector<std::string> faults;
  if (!text->isVisible()) return {"the text is not shown"};
  const QRect frame(text->mapTo(sheet, QPoint(0, 0)), text->size());
  if (text->height() < text->heightForWidth(text->width()))
    faults.push_back("the text needs " + std::to_string(text->heightForWidth(text->width())) + " px but has " +
                     std::to_string(text->height()));
  if (!sheet->rect().contains(frame)) faults.push_back("the text reaches out of the sheet");
  for (QWidget* button : buttons) {
    const QRect other(button->mapTo(sheet, QPoint(0, 0)), button->size());
    if (frame.intersects(other)) faults.push_back("the text lies under " + button->objectName().toStdString());
  }
  const QPoint lastLine(frame.center().x(), frame.top() + text->heightForWidth(text->width()) - 4);
  // A text lets clicks through to what holds it: reached there, or itself, it is not covered.
  QWidget* reached = QApplication::widgetAt(sheet->mapToGlobal(lastLine));
  if (!reached || (reached != text && !reached->isAncestorOf(text)))
    faults.push_back("its last line is covered by " + (reached ? reached->objectName().toStdString() : "nothing"));
  return faults;
}

// What the agent says when it could not keep a sign-out: signed out, but the keyring locked
// keeps the secret.
inline constexpr const char* kSignOutNotKept =
    "the secret store cannot remove refresh_token: the Secret Service: removing refresh_token: the keyring is locked "
    "and keeps it";

// The agent's answer to the sign-out under `request`: it could not keep it.
inline plist::Dictionary signOutNotKeptMessage(const std::string& request) {
  return plist::Dictionary{
      {"reason", "response"},
      {"request", request},
      {"payload", plist::Dictionary{{"succeeded", false},
                                    {"info", plist::Dictionary{{"clear_cache", true}, {"trigger", "signOut"}}},
                                    {"error", kSignOutNotKept}}}};
}

// The test program's private X server (empty without one) and whether a window manager
// runs on it: set by its main before the tests run.
inline std::string gDisplay;
inline bool gWindowManaged = false;

// `Fixture` (which shows the window's view `windowView()` and takes the window's texts in
// `windowResources` before its SetUp) with the view shown on the X server, its texts the
// build's English ones.
template <class Fixture>
class AccountSheetsOnXServerOf : public Fixture {
 protected:
  void SetUp() override {
    if (gDisplay.empty()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    if (!gWindowManaged) GTEST_SKIP() << "no window manager (" << XWindowManager::kProgram << ") on the X server";
    this->windowResources = &englishTexts.resources();
    Fixture::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    // How long a window may take to be shown on a busy machine (the run's ceiling).
    const int exposedWithin = static_cast<int>(corv::testing::patience().count());
    this->windowView()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(this->windowView(), exposedWithin));
  }

  // Whether the sheet is up on the screen, its queue's animations run on.
  bool shown(QWidget* sheet) { return shownOnScreen(sheet, this->animations); }
  // The agent's answer to the sign-out under `request`: signed out, but the keyring locked
  // keeps the secret.
  void agentCouldNotKeepSignOut(const std::string& request) { this->agentSays(signOutNotKeptMessage(request)); }

  BuildWindowTexts englishTexts;  // the window's
};

// The test program: its tests on a private X server under a window manager.
inline int runTestsOnPrivateXServer(int argc, char** argv) {
  XTestDesktop desktop("1280x1024x24");
  gDisplay = desktop.display();
  gWindowManaged = desktop.managed();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace prefpane::testing
