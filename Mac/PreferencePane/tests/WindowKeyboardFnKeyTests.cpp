// The Fn key of the keyboard 0x6B35B as a person meets it on a desktop with a window
// manager, against the agent with scripts/run's devices (the cable mouse 0xEB020 among them,
// a mouse the keyboard's Fn key works with): a click on the key's hotspot shows the panel of
// mice over the page, drawn and reachable; a second click closes it and leaves the page
// usable; the panel's mouse leads to that mouse's page.

#include <set>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kKeyboard = 0x6B35B;
constexpr std::uint32_t kCableMouse = 0xEB020;
constexpr const char* kPanel = "FnKeyboardChoosePanel";

// The device name the header shows.
std::string headerName(const ProbedWindow& w) {
  const auto name = w.named("deviceNameOutlet");
  return name ? name->text().toStdString() : std::string();
}

// Whether the picture holds, inside `frame`, more than one colour: something is drawn
// there (the panel's ground and its texts), not a flat patch.
bool drawsSomething(const WindowPicture& picture, const QRect& frame) {
  const QRect inside = frame.intersected(QRect(0, 0, picture.width, picture.height));
  std::set<std::uint32_t> colours;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      colours.insert(picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
  return colours.size() > 2;
}

class WindowKeyboardFnKey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  // The widget of that name once it is shown, a click at its centre reaches it and it takes
  // that click: a hotspot ignores clicks for a while after one.
  std::optional<ProbedWidget> reachable(const QString& name) {
    std::optional<ProbedWidget> found;
    rig.probeUntil([&](const ProbedWindow& w) {
      found = w.named(name);
      return found && found->reachable() && found->o["enabled"].toBool() &&
             found->o.value("clickGuardOver").toBool(true);
    });
    return found && found->reachable() ? found : std::nullopt;
  }
  DesktopWindowRig rig;
};

TEST_F(WindowKeyboardFnKey, TheFnKeysHotspotShowsThePanelOfMiceOverThePage) {
  const std::string keyboard = nameOf(rig.devices, kKeyboard);
  const std::string mouse = nameOf(rig.devices, kCableMouse);
  ASSERT_FALSE(keyboard.empty());
  ASSERT_FALSE(mouse.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, keyboard).has_value(); })) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, keyboard).has_value(); });
  ASSERT_TRUE(selector);
  ASSERT_TRUE(rig.click(*tileOf(*selector, keyboard)));
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return headerName(w) == keyboard && w.named("FnLeft"); }))
      << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();

  // The Fn key's hotspot: the panel over the page, drawn, its mouse within reach.
  auto fn = reachable("FnLeft");
  ASSERT_TRUE(fn) << "no Fn hotspot to click\n" << rig.windowLog();
  ASSERT_TRUE(rig.click(*fn));
  const QString mouseButton = QString("mouse%1").arg(kCableMouse, 0, 16);
  const auto choice = reachable(mouseButton);
  ASSERT_TRUE(choice) << "the panel's mouse is not within reach\n" << rig.windowLog();
  EXPECT_EQ(choice->text().toStdString(), mouse);
  const auto shown = rig.probe();
  ASSERT_TRUE(shown);
  const auto panel = shown->named(kPanel);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(waitFor([&] { return drawsSomething(rig.x->grab(rig.xWindow), panel->visible()); }))
      << "the panel draws nothing: " << panel->describe();
  EXPECT_TRUE(rig.screenshot("window-keyboard-fn-panel"));

  // Its second click closes it, and the page takes clicks again once it says so: the key,
  // pointed at anew, opens it again.
  const std::string enabled = "setAllHotspotsEnabled: enabled";
  const std::size_t shownEnabled = rig.windowLog().rfind(enabled);
  // The panel ignores the clicks outside it for a while after it opened.
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    const auto open = w.named(kPanel);
    return open && open->o["clickGuardOver"].toBool();
  })) << "the panel never takes a click outside it\n"
      << rig.windowLog();
  ASSERT_TRUE(rig.click(*fn));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return !w.named(kPanel); }))
      << "the panel stays\nthe agent's log:\n"
      << rig.agentProcess->log();
  EXPECT_TRUE(waitFor([&] {
    const std::size_t last = rig.windowLog().rfind(enabled);
    return last != std::string::npos && (shownEnabled == std::string::npos || last > shownEnabled);
  })) << "the page stays disabled\n"
      << rig.windowLog();
  fn = reachable("FnLeft");
  ASSERT_TRUE(fn) << "the page stays disabled\n" << rig.windowLog();
  ASSERT_TRUE(rig.hover(*shown->named("deviceNameOutlet")));
  ASSERT_TRUE(rig.click(*fn));
  const auto again = reachable(mouseButton);
  ASSERT_TRUE(again) << "the panel does not open again\n" << rig.windowLog();

  // The mouse chosen: its page.
  ASSERT_TRUE(rig.click(*again));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return headerName(w) == mouse && !w.named(kPanel); }))
      << "the mouse's page does not show\n"
      << rig.windowLog() << "\nthe agent's log:\n"
      << rig.agentProcess->log();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
