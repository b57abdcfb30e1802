// The settings window started a second time from its desktop entry while it runs, on a
// desktop with a window manager: the second start ends, and the one window comes back to
// the user whatever the user had made of it (minimised through the window manager): its
// state normal again, viewable, topmost of the desktop's windows.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr int kNormalState = 1;
constexpr int kIconicState = 3;

class WindowSecondStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  std::string windowState() {
    return "state " + std::to_string(rig.x->wmState(rig.xWindow)) + ", viewable " +
           std::to_string(rig.x->findViewableWindow(kWindowTitle) == rig.xWindow) + ", on top " +
           std::to_string(rig.x->onTop(rig.xWindow));
  }
  DesktopWindowRig rig;
};

TEST_F(WindowSecondStart, BringsTheMinimisedWindowBackOnTop) {
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(waitFor([&] { return rig.x->wmState(rig.xWindow) == kNormalState; }))
      << "openbox does not manage the window: " << windowState();
  rig.x->iconify(rig.xWindow);
  ASSERT_TRUE(waitFor([&] {
    return rig.x->wmState(rig.xWindow) == kIconicState && rig.x->findViewableWindow(kWindowTitle) == 0;
  })) << "openbox did not minimise the window: " << windowState();

  EXPECT_EQ(rig.startAgain(), 0) << readText(rig.home / "again.out");
  EXPECT_TRUE(waitFor([&] {
    return rig.x->wmState(rig.xWindow) == kNormalState && rig.x->findViewableWindow(kWindowTitle) == rig.xWindow &&
           rig.x->onTop(rig.xWindow);
  })) << "the window did not come back: " << windowState() << "\n"
      << rig.windowLog();
  EXPECT_NE(rig.windowLog().find("a second start handed over"), std::string::npos) << rig.windowLog();

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
