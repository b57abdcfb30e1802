/*
 * Drives the uninstaller's application object, its power cycle window and its alert box directly,
 * without running an event loop. The widgets need an application object that already exists, and
 * the mouse test relies on it being the UninstallerApp, since the filtering happens there and not
 * in the widget. Clicks and sent events are handled synchronously, so each expectation can follow
 * its action at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "Mac/Uninstaller/QtUninstallerWindows.h"
#include "Mac/Uninstaller/UninstallerApp.h"

namespace setup {
namespace {

class PressCounter : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
};

TEST(UninstallerApp, DropsRightButtonPressesOnly) {
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    bool delivered;
  } cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, true},
      {QEvent::MouseButtonPress, Qt::RightButton, false},
      {QEvent::MouseButtonDblClick, Qt::RightButton, false},
      {QEvent::MouseButtonPress, Qt::MiddleButton, true},
  };
  for (const Case& c : cases) {
    // A fresh widget for each case, so a count of 1 or 0 belongs to that case alone.
    PressCounter widget;
    QMouseEvent event(c.type, QPointF(5, 5), QPointF(5, 5), c.button, c.button, Qt::NoModifier);
    // sendEvent passes through the application's notify before the widget sees the event; posting
    // it would need a running loop.
    QApplication::sendEvent(&widget, &event);
    EXPECT_EQ(widget.presses, c.delivered ? 1 : 0) << c.type << " " << c.button;
  }
}

TEST(PowerCycleWindow, OkAnswersTheWaitingCallerAndASecondRequestGetsTwo) {
  QtPowerCycleWindow window;
  window.showDevicePowerCycleRequiredNotification();
  EXPECT_FALSE(window.window()->isVisible()) << "in uninstall mode the notice is prepared, not left on screen";

  std::vector<int> first, second;
  window.showDevicePowerCycleRequiredNotificationOnDone([&](int code) { first.push_back(code); });
  EXPECT_TRUE(window.window()->isVisible());
  window.showDevicePowerCycleRequiredNotificationOnDone([&](int code) { second.push_back(code); });
  // The second request is answered at once with 2 while the first stays pending, so only one
  // caller waits at a time.
  EXPECT_EQ(second, std::vector<int>{2});
  EXPECT_TRUE(first.empty());

  window.window()->buttons().at(0)->click();
  EXPECT_EQ(first, std::vector<int>{0});
  EXPECT_FALSE(window.window()->isVisible());
}

TEST(UninstallerAlerts, MessageBoxCarriesTheTexts) {
  auto box = QtUninstallerAlerts::makeBox({true, {"Quit", "Uninstall"}, "Do you really?", ""});
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->text(), "Do you really?");
  // ASSERT ends the test here, as at(1) needs a second button.
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_EQ(box->buttons().at(1)->text(), "Uninstall");
}

}  // namespace
}  // namespace setup
