// The window and its web views. Where the web engine runs, the first web presentation
// shows in the window it was started in: the same X window at the same place. Started by
// root without the web engine's sandbox switched off, the engine refuses root (it would end
// the process), so the window makes no web view; it stays up, walks to a mouse page, and a
// presentation asked for says on screen that it cannot be opened, once; a tour the window
// offers by itself says nothing.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"

#include <algorithm>
#include <cstdlib>

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;
constexpr const char* kCannotBeOpened = "This presentation cannot be opened";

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

// The agent keeps a cross-computer configuration of the mouse, as the window offers the
// mouse's cross-computer tab only then: this computer alone, the feature not yet set up.
// Whether it keeps it.
bool keepCrossComputerConfigurationOfTheMouse(DesktopWindowRig& rig) {
  std::int64_t unit = -1;
  for (const auto& device : rig.client->getDeviceInfoList())
    if (device.getInteger("productId") == kMouse) unit = device.getInteger("unitId");
  if (unit < 0) return false;
  rig.client->setDeviceSettingsUnitIdSettings(kMouse, static_cast<std::uint32_t>(unit),
                                              plist::Dictionary{{"travexSettings", thisComputerAlone()}});
  return rig.client->getDeviceSettingsUnitId(kMouse, static_cast<std::uint32_t>(unit)).get("travexSettings") != nullptr;
}

// On the mouse's page: its cross-computer tab, then the tab's LEARN MORE, each clicked once a
// click reaches it; whether both were.
bool clickCrossComputerLearnMore(DesktopWindowRig& rig) {
  std::optional<ProbedWidget> control;
  const auto clickable = [&](const char* name) {
    return rig.probeUntil([&](const ProbedWindow& w) {
      control = w.named(name);
      return control && control->o["enabled"].toBool() && control->reachable() && !control->o["underShade"].toBool();
    });
  };
  return clickable("tab2") && rig.click(*control) && clickable("howToEnableTravexButton") && rig.click(*control);
}

// The widget that says a presentation cannot be opened.
std::optional<ProbedWidget> cannotBeOpenedText(const ProbedWindow& w) {
  for (const ProbedWidget& widget : w.widgets())
    if (!widget.visible().isEmpty() && widget.text().contains(kCannotBeOpened)) return widget;
  return std::nullopt;
}

// The window started by root with the web engine's sandbox on; the rig's agent and desktop up.
class WindowAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets the web engine's refusal of its sandbox";
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    rig.webEngineSandboxOffForRoot = false;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    ASSERT_TRUE(keepCrossComputerConfigurationOfTheMouse(rig))
        << "the agent keeps no cross-computer configuration of the mouse\n" << rig.failure();
  }
  VariableAway sandbox{"QTWEBENGINE_DISABLE_SANDBOX"}, flags{"QTWEBENGINE_CHROMIUM_FLAGS"};
  DesktopWindowRig rig;
};

TEST_F(WindowAsRoot, StaysUpAndAPresentationAskedForSaysItCannotBeOpened) {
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
  ASSERT_TRUE(clickCrossComputerLearnMore(rig)) << rig.windowLog();
  std::optional<ProbedWidget> text;
  const auto said = rig.probeUntil([&](const ProbedWindow& w) { return (text = cannotBeOpenedText(w)).has_value(); });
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

// A walk through the window: the keyboard's first visit, where the window offers its tour
// by itself, says nothing of it; back on the selector, the mouse's page and its
// cross-computer tab, whose LEARN MORE asks for a presentation: one notice says it cannot be
// opened, the walk's only one.
TEST_F(WindowAsRoot, OnlyAPresentationAskedForSaysItCannotBeOpenedAndOnce) {
  const auto saidCannotBeOpened = [&] {
    return std::count_if(rig.noticesClosed.begin(), rig.noticesClosed.end(), [](const std::vector<std::string>& texts) {
      return std::any_of(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.find(kCannotBeOpened) != std::string::npos; });
    });
  };
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, nameOf(rig.devices, kMouse)).has_value(); }))
      << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  EXPECT_EQ(saidCannotBeOpened(), 0) << "the first start says a presentation cannot be opened";
  ASSERT_TRUE(openPage(rig, kKeyboard)) << rig.failure() << rig.windowLog();
  EXPECT_EQ(saidCannotBeOpened(), 0) << "the keyboard's first visit says its tour cannot be opened, asked by nobody";
  const auto back = rig.probeUntil([](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return button && button->text() == "YOUR DEVICES" && button->reachable() && !button->o["underShade"].toBool();
  });
  ASSERT_TRUE(back) << "the keyboard's page offers no way back\n" << rig.windowLog();
  ASSERT_TRUE(rig.click(*back->named("addDeviceOutlet")));
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  ASSERT_TRUE(clickCrossComputerLearnMore(rig)) << rig.windowLog();
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return cannotBeOpenedText(w).has_value(); }))
      << "nothing says the presentation asked for cannot be opened\n" << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  EXPECT_EQ(saidCannotBeOpened(), 1) << "notices that a presentation cannot be opened, for one asked for";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
