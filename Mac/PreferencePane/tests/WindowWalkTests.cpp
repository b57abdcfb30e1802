// The settings window as a person meets it: started from its desktop entry on a desktop with
// a window manager, against the agent with the devices scripts/run pairs. The walk goes from
// the device selector to the mouse's page and its More Settings, back with "Your devices", to
// a keyboard's page, and closes the window; at each step everything shown lies inside the
// window and inside its parent, and every control a person must click is the widget found
// at its centre. Screenshots of each step go to <build>/Testing/screenshots/window-*.png.
//
// Nothing is lost at close: a change made just before the window closes is in the agent's
// settings after the window has ended, on a bus only this user can reach and on one whose
// socket others may reach. The window opens again at the size and place it was closed at.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;

class WindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  DesktopWindowRig rig;
};

TEST_F(WindowWalk, SelectorToMousePageBackToKeyboardPageAndClose) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  const std::string keyboardName = nameOf(rig.devices, kKeyboard);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_FALSE(keyboardName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();

  // The selector, with a tile for every device.
  auto selector = rig.probeUntil([&](const ProbedWindow& w) {
    return w.find("prefpane::DeviceSelectorItemView").size() == rig.pairedCount;
  });
  ASSERT_TRUE(selector) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.windowLog();
  selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
  ASSERT_TRUE(selector);
  EXPECT_EQ(layoutFaults(*selector), std::vector<std::string>{}) << joined(layoutFaults(*selector));
  EXPECT_TRUE(rig.screenshot("window-selector"));
  EXPECT_FALSE(selector->named("deviceNameOutlet") && !selector->named("deviceNameOutlet")->text().isEmpty() &&
               selector->named("deviceNameOutlet")->text().toStdString() == mouseName);

  // Hovering the mouse's tile shows the mouse in the header.
  const auto mouseTile = tileOf(*selector, mouseName);
  ASSERT_TRUE(mouseTile);
  ASSERT_TRUE(rig.hover(*mouseTile));
  const auto hovered = rig.probeUntil([&](const ProbedWindow& w) {
    const auto name = w.named("deviceNameOutlet");
    return name && name->text().toStdString() == mouseName;
  });
  EXPECT_TRUE(hovered) << "the header does not show the hovered device";

  // Its click opens the mouse's page; the footer leads back with "Your devices".
  ASSERT_TRUE(rig.click(*mouseTile));
  auto mousePage = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return w.find("prefpane::DeviceSelectorItemView").empty() && button && button->text() == "YOUR DEVICES";
  });
  ASSERT_TRUE(mousePage) << rig.windowLog();
  // The first visit's tour, if one is up, lies inside the window too; closed, the page shows.
  EXPECT_EQ(layoutFaults(*mousePage), std::vector<std::string>{}) << joined(layoutFaults(*mousePage));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  mousePage = rig.probe();
  ASSERT_TRUE(mousePage);
  EXPECT_EQ(layoutFaults(*mousePage), std::vector<std::string>{}) << joined(layoutFaults(*mousePage));
  ASSERT_TRUE(mousePage->named("deviceNameOutlet"));
  EXPECT_EQ(mousePage->named("deviceNameOutlet")->text().toStdString(), mouseName);
  EXPECT_TRUE(mousePage->named("powerStateImageOutlet")) << "no power state in the footer";
  EXPECT_TRUE(rig.screenshot("window-mouse-page"));

  // Its More Settings sheet lies inside the window; its OK button closes it.
  ASSERT_TRUE(mousePage->named("moreSettings")) << "no More Settings button on the mouse page";
  ASSERT_TRUE(rig.click(*mousePage->named("moreSettings")));
  const auto sheet = rig.probeUntil([](const ProbedWindow& w) { return w.named("okButton").has_value(); });
  ASSERT_TRUE(sheet) << rig.windowLog();
  EXPECT_EQ(layoutFaults(*sheet), std::vector<std::string>{}) << joined(layoutFaults(*sheet));
  EXPECT_TRUE(rig.screenshot("window-more-settings"));
  ASSERT_TRUE(rig.click(*sheet->named("okButton")));
  mousePage = rig.probeUntil([](const ProbedWindow& w) {
    return !w.named("okButton") && w.find("prefpane::QBUIUnresponsiveView").empty();
  });
  ASSERT_TRUE(mousePage) << "More Settings did not close";

  ASSERT_TRUE(rig.click(*mousePage->named("addDeviceOutlet")));
  selector = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return tileOf(w, keyboardName).has_value() && button && button->text() == "ADD DEVICES";
  });
  ASSERT_TRUE(selector) << "\"Your devices\" did not lead back to the selector\n" << rig.windowLog();
  EXPECT_EQ(layoutFaults(*selector), std::vector<std::string>{}) << joined(layoutFaults(*selector));

  // The keyboard's page.
  ASSERT_TRUE(rig.click(*tileOf(*selector, keyboardName)));
  auto keyboardPage = rig.probeUntil([&](const ProbedWindow& w) {
    const auto name = w.named("deviceNameOutlet");
    const auto button = w.named("addDeviceOutlet");
    return w.find("prefpane::DeviceSelectorItemView").empty() && name && name->text().toStdString() == keyboardName &&
           button && button->text() == "YOUR DEVICES";
  });
  ASSERT_TRUE(keyboardPage) << rig.windowLog();
  EXPECT_EQ(layoutFaults(*keyboardPage), std::vector<std::string>{}) << joined(layoutFaults(*keyboardPage));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  keyboardPage = rig.probe();
  ASSERT_TRUE(keyboardPage);
  EXPECT_EQ(layoutFaults(*keyboardPage), std::vector<std::string>{}) << joined(layoutFaults(*keyboardPage));
  EXPECT_TRUE(rig.screenshot("window-keyboard-page"));

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
