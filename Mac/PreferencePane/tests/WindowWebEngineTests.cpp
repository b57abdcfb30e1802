// The window and its web views. Where the web engine runs, the first web presentation
// shows in the window it was started in: the same X window at the same place. Started by
// root without the web engine's sandbox switched off, the engine refuses root (it would end
// the process), so the window makes no web view; it stays up, walks to a mouse page, and a
// presentation asked for says on screen that it cannot be opened.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

#include <cstdlib>

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

// The first start's notices lead to its first presentation (the sign-in introduction), the
// window's first web view: the window keeps the X window it was first shown in (a window
// made again is a new one, which the window manager places anew) and its place on the screen.
TEST(WindowWithWebViews, KeepsItsXWindowAndPlaceWhenItsFirstPresentationShows) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  DesktopWindowRig rig;
  ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  ASSERT_TRUE(rig.open()) << rig.failure();
  const unsigned long first = rig.xWindow;
  const auto placed = rig.x->place(first);
  ASSERT_TRUE(placed) << "the window's place cannot be read";
  ASSERT_TRUE(rig.dismissNotices(true)) << rig.failure();
  const auto shown = rig.probeUntil([](const ProbedWindow& w) {
    const auto view = w.named(kPresentation);
    return view && view->visible().height() > 200;
  });
  ASSERT_TRUE(shown) << "the first start shows no presentation\n" << rig.windowLog();
  // Drawn on the screen: whatever its web view does to the window has been done.
  ASSERT_FALSE(rig.settledScreen().pixels.empty()) << "the screen does not settle";
  const unsigned long after = rig.x->findViewableWindow(kWindowTitle);
  EXPECT_EQ(after, first) << "the window was made again: another X window shows it";
  const auto now = rig.x->place(after);
  ASSERT_TRUE(now) << "the window's place cannot be read";
  EXPECT_TRUE(now->x == placed->x && now->y == placed->y)
      << "the window moved from " << placed->x << "," << placed->y << " to " << now->x << "," << now->y;
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

TEST(WindowAsRoot, StaysUpAndAPresentationAskedForSaysItCannotBeOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root meets the web engine's refusal of its sandbox";
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  VariableAway sandbox("QTWEBENGINE_DISABLE_SANDBOX"), flags("QTWEBENGINE_CHROMIUM_FLAGS");
  DesktopWindowRig rig;
  rig.webEngineSandboxOffForRoot = false;
  ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  // The window offers the mouse's cross-computer tab only while the agent keeps a
  // cross-computer configuration of it: this computer alone, the feature not yet set up.
  std::int64_t unit = -1;
  for (const auto& device : rig.client->getDeviceInfoList())
    if (device.getInteger("productId") == kMouse) unit = device.getInteger("unitId");
  ASSERT_GE(unit, 0) << rig.failure();
  rig.client->setDeviceSettingsUnitIdSettings(kMouse, static_cast<std::uint32_t>(unit),
                                              plist::Dictionary{{"travexSettings", thisComputerAlone()}});
  ASSERT_NE(rig.client->getDeviceSettingsUnitId(kMouse, static_cast<std::uint32_t>(unit)).get("travexSettings"), nullptr)
      << "the agent keeps no cross-computer configuration of the mouse\n" << rig.failure();
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    return w.find("prefpane::DeviceSelectorItemView").size() == rig.pairedCount;
  })) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  for (const ProbedWidget& tile : rig.probe()->find("prefpane::DeviceSelectorItemView"))
    if (tile.o["accessibleName"].toString() == "Simulated Mouse") rig.click(tile);
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("swapButtons").has_value(); })) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  // The cross-computer tab and its presentation.
  std::optional<ProbedWidget> control;
  const auto clickable = [&](const char* name) {
    return rig.probeUntil([&](const ProbedWindow& w) {
      control = w.named(name);
      return control && control->o["enabled"].toBool() && control->reachable() && !control->o["underShade"].toBool();
    });
  };
  ASSERT_TRUE(clickable("tab2")) << rig.windowLog();
  rig.click(*control);
  ASSERT_TRUE(clickable("howToEnableTravexButton")) << rig.windowLog();
  rig.click(*control);
  std::optional<ProbedWidget> text;
  const auto said = rig.probeUntil([&](const ProbedWindow& w) {
    for (const ProbedWidget& widget : w.widgets())
      if (!widget.visible().isEmpty() && widget.text().contains("This presentation cannot be opened")) text = widget;
    return text.has_value();
  });
  ASSERT_TRUE(said) << "nothing says the presentation cannot be opened\n" << rig.windowLog();
  // The notice's text whole in the window (the tab under its shade is not the notice's).
  EXPECT_TRUE(QRect(QPoint(0, 0), said->geometry().size()).contains(text->frame())) << text->describe();
  EXPECT_TRUE(text->parentFrame().contains(text->frame())) << text->describe();
  // A notice of one action has one button.
  const std::vector<ProbedWidget> oks = shownButtonsTitled(*said, "OK");
  EXPECT_EQ(oks.size(), 1u) << "OK buttons on the notice:\n" << described(oks);
  EXPECT_TRUE(rig.window->running());
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
