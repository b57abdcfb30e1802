// The window's small helpers on a fake clock: the delayed tool tip (one second after
// entering, one panel at most, placed just above its button), the restartable balloon, the
// popover's black background and the sheet panel's Escape.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <chrono>

#include "Mac/Common/OtherAdditions/QBBalloon.h"
#include "Mac/PreferencePane/CorvaneToolTipButton/CorvanePopover.h"
#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipButton.h"
#include "Mac/PreferencePane/CorvaneToolTipButton/NSCorvanePanel.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;

int toolTipPanels() {
  int panels = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "CorvaneToolTipPanel" && top->isVisible()) ++panels;
  return panels;
}

class ToolTip : public ::testing::Test {
 protected:
  ToolTip() {
    window.resize(300, 200);
    button = new CorvaneToolTipButton(&window, loop);
    button->setGeometry(40, 80, 60, 24);
    button->setToolTipWithText("Grinning face");
    window.show();
  }
  runloop::ManualRunLoop loop;
  QWidget window;
  CorvaneToolTipButton* button;
};

TEST_F(ToolTip, ShowsOnePanelOneSecondAfterEnteringJustAboveTheButton) {
  button->showToolTip();
  loop.advance(999ms);
  EXPECT_EQ(toolTipPanels(), 0);
  loop.advance(1ms);
  ASSERT_EQ(toolTipPanels(), 1);
  QWidget* panel = button->toolTipHandler()->panel();
  ASSERT_NE(panel, nullptr);
  QPoint buttonTopLeft = button->mapToGlobal(QPoint(0, 0));
  // The panel's lower-left corner sits at the button's left edge, 6 points above its top.
  EXPECT_EQ(panel->geometry().left(), buttonTopLeft.x());
  EXPECT_EQ(panel->geometry().bottom() + 1, buttonTopLeft.y() - 6);
  auto* text = panel->findChild<QLabel*>("CorvaneToolTipText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains("Grinning face"));

  button->showToolTip();  // again, without leaving
  loop.advance(2s);
  EXPECT_EQ(toolTipPanels(), 1);
  button->clearToolTip();
  EXPECT_EQ(toolTipPanels(), 0);
  EXPECT_EQ(button->toolTipHandler()->panel(), nullptr);
}

TEST_F(ToolTip, LeavingWithinTheSecondShowsNothing) {
  button->showToolTip();
  loop.advance(500ms);
  button->clearToolTip();
  loop.advance(2s);
  EXPECT_EQ(toolTipPanels(), 0);
}

TEST_F(ToolTip, AReplacedHandlerShowsNothingForItsOldEntry) {
  button->showToolTip();
  button->setToolTipWithText("Other");
  loop.advance(2s);
  EXPECT_EQ(toolTipPanels(), 0);
  EXPECT_EQ(button->toolTip(), QString("Other"));
}

TEST(ToolTipButton, WithoutHandlerHasNoToolTipAndClearsNothing) {
  runloop::ManualRunLoop loop;
  CorvaneToolTipButton button(nullptr, loop);
  EXPECT_FALSE(button.toolTip());
  button.clearToolTip();
  button.showToolTip();
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST(ToolTipPlacement, AViewOutsideAWindowAnchorsAtTheScreenOrigin) {
  EXPECT_EQ(CorvaneToolTipHandler::anchorPoint(nullptr), QPoint(0, 0));
}

TEST(Balloon, IsNotMadeWithoutAPositiveCountdownOrSomethingToRun) {
  runloop::ManualRunLoop loop;
  EXPECT_FALSE(QBBalloon::balloonWithCountdownPop(0, [] {}, loop));
  EXPECT_FALSE(QBBalloon::balloonWithCountdownPop(-1, [] {}, loop));
  EXPECT_FALSE(QBBalloon::balloonWithCountdownPop(0.25, nullptr, loop));
  struct Target {
    void pop() {}
  } target;
  EXPECT_FALSE(QBBalloon::balloonWithCountdownTargetSelector<Target>(0.25, nullptr, &Target::pop, loop));
  EXPECT_FALSE(QBBalloon::balloonWithCountdownTargetSelector<Target>(0.25, &target, nullptr, loop));
}

TEST(Balloon, ABounceMovesThePopToAFullCountdownAfterIt) {
  runloop::ManualRunLoop loop;
  std::vector<runloop::TimePoint> pops;
  auto start = loop.now();
  auto balloon = QBBalloon::balloonWithCountdownPop(0.25, [&] { pops.push_back(loop.now()); }, loop);
  ASSERT_TRUE(balloon);
  // Three loads finishing 0.1 s apart: one pop, 0.25 s after the last.
  loop.advance(100ms);
  balloon->bounce();
  loop.advance(100ms);
  balloon->bounce();
  loop.advance(1s);
  ASSERT_EQ(pops.size(), 1u);
  EXPECT_EQ(pops[0] - start, 450ms);
  // Bounced after it popped, it pops again.
  balloon->bounce();
  loop.advance(1s);
  EXPECT_EQ(pops.size(), 2u);
}

TEST(Balloon, TheTargetFormCallsItsTargetAndAFreedBalloonNothing) {
  runloop::ManualRunLoop loop;
  struct Target {
    int pops = 0;
    void pop() { ++pops; }
  } target;
  auto balloon = QBBalloon::balloonWithCountdownTargetSelector(0.5, &target, &Target::pop, loop);
  ASSERT_TRUE(balloon);
  loop.advance(500ms);
  EXPECT_EQ(target.pops, 1);
  balloon->bounce();
  balloon.reset();
  loop.advance(1s);
  EXPECT_EQ(target.pops, 1);
}

TEST(Popover, ShowsABlackBackgroundBehindItsContent) {
  CorvanePopover popover;
  popover.resize(120, 60);
  popover.show();
  CorvanePopoverRootView* root = popover.contentViewController().view();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->backgroundView(), nullptr);
  EXPECT_EQ(root->backgroundView()->geometry(), root->rect());
  QImage shot = popover.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(60, 30)), QColor(Qt::black));
}

struct PanelEscapeCase {
  const char* name;
  bool disableEsc;
  bool hasPageWindow;
  bool controllerCancels;
  int controllerCancels_expected;
  int sheetEnds_expected;
};

class PanelEscape : public ::testing::TestWithParam<PanelEscapeCase> {};

TEST_P(PanelEscape, EndsAsThePartSays) {
  const PanelEscapeCase& c = GetParam();
  runloop::ManualRunLoop loop;
  QWidget page;
  NSCorvanePanel panel([&]() -> QWidget* { return c.hasPageWindow ? &page : nullptr; }, loop);
  panel.disableEscProcessing = c.disableEsc;
  int cancels = 0;
  std::vector<std::int64_t> ends;
  if (c.controllerCancels) panel.windowControllerCancelOperation = [&] { ++cancels; };
  panel.endSheet = [&](QWidget* window, std::int64_t code) {
    EXPECT_EQ(window, &page);
    ends.push_back(code);
  };
  panel.show();
  QTest::keyClick(&panel, Qt::Key_Escape);
  EXPECT_EQ(cancels, 0);  // never at once: on the next turn
  loop.runUntilIdle();
  EXPECT_EQ(cancels, c.controllerCancels_expected);
  EXPECT_EQ(static_cast<int>(ends.size()), c.sheetEnds_expected);
  for (std::int64_t code : ends) EXPECT_EQ(code, NSCorvanePanel::kReturnCancelled);
  EXPECT_TRUE(panel.canBecomeKeyWindow());
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelEscape,
                         ::testing::Values(PanelEscapeCase{"EscDisabled", true, true, true, 0, 0},
                                           PanelEscapeCase{"NoPageWindow", false, false, true, 0, 0},
                                           PanelEscapeCase{"ControllerCancels", false, true, true, 1, 0},
                                           PanelEscapeCase{"SheetEndsCancelled", false, true, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
