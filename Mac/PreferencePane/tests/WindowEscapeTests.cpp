// The Escape key on the window's sheets as a person meets them, on a desktop with a window
// manager against the agent with scripts/run's devices: each sheet, opened by clicks, goes
// with Escape as its cancelling button would take it (also after a click on the shade around
// it), and what it would have changed stays as the agent holds it.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kGlobal = 0xFFFF;

// A shown widget whose text contains `part`.
std::optional<ProbedWidget> textShown(const ProbedWindow& w, const QString& part) {
  for (const ProbedWidget& widget : w.widgets())
    if (!widget.visible().isEmpty() && widget.text().contains(part)) return widget;
  return std::nullopt;
}

class WindowEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == kMouse) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
  }
  // The widget of that name once it is shown and a click reaches it.
  std::optional<ProbedWidget> clickable(const char* name) {
    std::optional<ProbedWidget> control;
    rig.probeUntil([&](const ProbedWindow& w) {
      control = w.named(name);
      return control && control->reachable() && !control->o["underShade"].toBool();
    });
    return control && control->reachable() ? control : std::nullopt;
  }
  // The mouse's page from the selector, its notices closed; whether it shows.
  bool openMousePage() {
    const std::string name = nameOf(rig.devices, kMouse);
    const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
    if (!selector || !rig.dismissNotices()) return false;
    const auto again = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
    if (!again || !rig.click(*tileOf(*again, name))) return false;
    if (!rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); })) return false;
    return rig.dismissNotices();
  }
  plist::Dictionary mouseSettings() { return rig.client->getDeviceSettingsUnitId(kMouse, unit); }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

TEST_F(WindowEscape, EachSheetGoesWithEscapeAndChangesNothing) {
  struct Case {
    const char* what;
    // Opens the sheet by clicks; whether they could be made.
    std::function<bool()> open;
    // Whether the window shows the sheet.
    std::function<bool(const ProbedWindow&)> shown;
  };
  const Case cases[] = {
      {"the restore-defaults confirmation", [&] { return clickable("restoreDefaults") && rig.click(*clickable("restoreDefaults")); },
       [](const ProbedWindow& w) { return w.named("RestoreDefaultsPanel").has_value(); }},
      {"More Settings", [&] { return clickable("moreSettings") && rig.click(*clickable("moreSettings")); },
       [](const ProbedWindow& w) { return w.named("okButton").has_value(); }},
      {"the no-browser notice", [&] { return clickable("SSOButton") && rig.click(*clickable("SSOButton")); },
       [](const ProbedWindow& w) { return textShown(w, "No web browser could be opened").has_value(); }},
  };
  // SIGN IN goes straight to the browser (the introduction ran before), of which there is
  // none (no xdg-open on the window's path).
  rig.client->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, plist::Dictionary{{"SSOOnboardingHasRun", true}});
  fs::create_directories(rig.home / "no-browser");
  rig.windowEnvironment.push_back("PATH=" + (rig.home / "no-browser").string());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openMousePage()) << rig.failure() << rig.windowLog();

  // Each sheet straight away, and after a click on its shade at the window's corner: the
  // shade took the focus, and Escape still reaches the sheet.
  for (const bool shadeClicked : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (shadeClicked ? ", after a click on the shade" : ""));
    const plist::Dictionary before = mouseSettings();
    ASSERT_TRUE(c.open()) << "cannot open it\n" << rig.windowLog();
    const auto shown = rig.probeUntil(c.shown);
    ASSERT_TRUE(shown) << "it does not show\n" << rig.windowLog();
    if (shadeClicked) {
      const auto shade = shown->named("QBUIUnresponsiveView");
      ASSERT_TRUE(shade) << "no shade under it";
      const QPoint origin = shade->centre() - shade->frame().center();
      ASSERT_TRUE(rig.click(origin + QPoint(shade->frame().left() + 4, shade->frame().bottom() - 4)));
      ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
        const auto now = w.named("QBUIUnresponsiveView");
        return c.shown(w) && now && now->o["focus"].toBool();
      })) << "the click did not reach the shade, or the sheet went\n"
          << rig.windowLog();
    }
    ASSERT_TRUE(rig.key("Escape"));
    EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      return !c.shown(w) && w.find("prefpane::QBUIUnresponsiveView").empty();
    })) << "Escape leaves it up\n"
        << rig.windowLog();
    EXPECT_EQ(mouseSettings(), before) << "Escape changed the mouse's settings";
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
