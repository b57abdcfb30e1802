// The footer's SIGN IN as a person meets it on a desktop without a browser, and the sign-in
// introduction of a build whose package lacks its page: the window says on screen that no
// browser could be opened, and an introduction that never showed is offered again (the
// agent's global settings do not record it as run).

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kGlobal = 0xFFFF;
constexpr const char* kOnboardingHasRun = "SSOOnboardingHasRun";

class WindowSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    rig = std::make_unique<DesktopWindowRig>();
    ASSERT_TRUE(rig->startAgentAndDesktop()) << rig->failure();
  }
  plist::Dictionary global() { return rig->client->getDeviceSettingsUnitId(kGlobal, kGlobal); }
  // The window's shown text containing `part`, or nullopt.
  static std::optional<ProbedWidget> textShown(const ProbedWindow& w, const QString& part) {
    for (const ProbedWidget& widget : w.widgets())
      if (!widget.visible().isEmpty() && widget.text().contains(part)) return widget;
    return std::nullopt;
  }
  std::unique_ptr<DesktopWindowRig> rig;
};

TEST_F(WindowSignIn, WithoutABrowserSignInSaysSoOnScreen) {
  // The introduction ran before: SIGN IN goes straight to the browser, of which there is
  // none (no xdg-open on the window's path).
  rig->client->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, plist::Dictionary{{kOnboardingHasRun, true}});
  fs::create_directories(rig->home / "no-browser");
  rig->windowEnvironment.push_back("PATH=" + (rig->home / "no-browser").string());
  ASSERT_TRUE(rig->open()) << rig->failure();
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  std::optional<ProbedWidget> button;
  ASSERT_TRUE(rig->probeUntil([&](const ProbedWindow& w) {
    button = w.named("SSOButton");
    return button && button->o["enabled"].toBool() && button->reachable();
  })) << rig->windowLog();
  rig->click(*button);
  const auto said = rig->probeUntil([](const ProbedWindow& w) {
    return textShown(w, "No web browser could be opened").has_value();
  });
  ASSERT_TRUE(said) << "nothing on screen says the browser could not be opened\n" << rig->windowLog();
  for (const std::string& fault : layoutFaults(*said)) ADD_FAILURE() << fault;
  // Its button closes it.
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  EXPECT_TRUE(rig->probeUntil([](const ProbedWindow& w) { return !textShown(w, "No web browser").has_value(); }));
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

TEST_F(WindowSignIn, AnIntroductionWhosePageIsMissingIsNotRecordedAsRun) {
  // The build's resources, with a sign-in package that has no page.
  const fs::path resources = rig->home / "resources";
  fs::create_directories(resources);
  for (const auto& entry : fs::directory_iterator(CORV_PREFPANE_RESOURCES_DIR))
    fs::create_symlink(entry.path(), resources / entry.path().filename());
  fs::create_directories(resources / "Onboarding/SSO/onboarding/localization");
  std::ofstream(resources / "Onboarding/SSO/onboarding/localization/localization.js") << "var strings = {};\n";
  rig->windowEnvironment.push_back("CORV_PREFPANE_RESOURCES=" + resources.string());
  ASSERT_TRUE(rig->open()) << rig->failure();
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  ASSERT_TRUE(waitFor([&] { return rig->windowLog().find("index.html not found") != std::string::npos; }))
      << "the window did not try the introduction\n" << rig->windowLog();
  rig->close();
  ASSERT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
  EXPECT_FALSE(global().getBool(kOnboardingHasRun)) << rig->windowLog();
}

}  // namespace
}  // namespace prefpane::testing
