// The footer's and the Backups page's SIGN IN as a person meets them: a new user's sign-in
// introduction shows the build's presentation, whose SIGN IN calls the browser (a logging
// xdg-open first on the window's path) with the account service's authorisation address;
// where the introduction cannot be shown (its package lacks its page) SIGN IN goes on to
// the browser all the same; on a desktop without a browser the window says so on screen;
// an introduction that never showed is offered again (the agent's global settings do not
// record it as run); a sign-in result that waits behind a guided tour is shown in its turn,
// also when another tour starts meanwhile.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

#include <regex>

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kGlobal = 0xFFFF;
constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kDialKeyboard = 0x6B350;
constexpr const char* kOnboardingHasRun = "SSOOnboardingHasRun";
constexpr const char* kAccountHost = "https://accounts.corvane.example";
constexpr const char* kClientId = "5d2f8a41-7c3e-4b9a-a6d1-0e8f2c4b7a93";
constexpr const char* kStyleTemplate = "9E1B4C7A-2D5F-4A8E-B3C6-7F0A1D2E3B4C";
// The address the browser is sent to: the service's page with the sign-in's query.
const std::regex kAuthorisationAddress(std::string(R"re(^https://accounts\.corvane\.example/\?client_id=)re") + kClientId +
                                       R"re(&redirect_uri=com\.corvane\.brivel://cidpauth&code_challenge_method=S256)re"
                                       R"re(&code_challenge=[A-Za-z0-9_-]{43}&scope=openid&response_type=code&style-template=)re" +
                                       kStyleTemplate + "$");

class WindowSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    rig = std::make_unique<DesktopWindowRig>();
    ASSERT_TRUE(rig->startAgentAndDesktop()) << rig->failure();
    // The account service the window's sign-in goes to.
    const fs::path identity = rig->home / "identity.conf";
    std::ofstream(identity) << "url=" << kAccountHost << "\nclient=" << kClientId << "\nstyle-template=" << kStyleTemplate
                            << "\n";
    fs::permissions(identity, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    rig->windowEnvironment.push_back("CORV_IDENTITY_SETTINGS=" + identity.string());
  }
  plist::Dictionary global() { return rig->client->getDeviceSettingsUnitId(kGlobal, kGlobal); }
  // The build's resources, with a sign-in package that has no page, for the window.
  void resourcesWithoutTheIntroductionsPage() {
    const fs::path resources = rig->home / "resources";
    fs::create_directories(resources / "Onboarding");
    for (const auto& entry : fs::directory_iterator(CORV_PREFPANE_RESOURCES_DIR))
      if (entry.path().filename() != "Onboarding") fs::create_symlink(entry.path(), resources / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(CORV_PREFPANE_RESOURCES_DIR) / "Onboarding"))
      if (entry.path().filename() != "SSO")
        fs::create_symlink(entry.path(), resources / "Onboarding" / entry.path().filename());
    fs::create_directories(resources / "Onboarding/SSO/onboarding/localization");
    std::ofstream(resources / "Onboarding/SSO/onboarding/localization/localization-en.js") << "var strings = {};\n";
    rig->windowEnvironment.push_back("CORV_PREFPANE_RESOURCES=" + resources.string());
  }
  // The addresses the browser was asked to open, once it was asked (within the guard).
  std::vector<std::string> browserOpened() {
    waitFor([&] { return !rig->browserOpens().empty(); });
    return rig->browserOpens();
  }
  // More Settings' Backups page from the mouse's page, its SIGN IN button; nullopt (the
  // reason in the log) when a step does not come.
  std::optional<ProbedWidget> backupsSignIn() {
    if (!openMoreSettingsItem(*rig, nameOf(rig->devices, kMouse), "Backups")) return std::nullopt;
    std::optional<ProbedWidget> button;
    rig->probeUntil([&](const ProbedWindow& w) {
      button = w.named("loginButton");
      return button && button->reachable();
    });
    return button;
  }
  // The window's shown text containing `part`, or nullopt.
  static std::optional<ProbedWidget> textShown(const ProbedWindow& w, const QString& part) {
    for (const ProbedWidget& widget : w.widgets())
      if (!widget.visible().isEmpty() && widget.text().contains(part)) return widget;
    return std::nullopt;
  }
  std::unique_ptr<DesktopWindowRig> rig;
};

TEST_F(WindowSignIn, ANewUsersSignInInTheIntroductionCallsTheBrowserWithTheAuthorisationAddress) {
  rig->logBrowserOpens();
  ASSERT_TRUE(rig->open()) << rig->failure();
  // The introduction comes by itself to a new user, once the window has grown (after the
  // first start's other notices).
  ASSERT_TRUE(rig->dismissNotices(true)) << rig->failure();
  const auto shown = rig->probeUntil([](const ProbedWindow& w) {
    const auto view = w.named(kPresentation);
    return view && view->visible() == view->frame() && view->frame().height() > 200;
  });
  ASSERT_TRUE(shown) << "no sign-in introduction\n" << rig->windowLog();
  for (const std::string& fault : layoutFaults(*shown)) ADD_FAILURE() << fault;
  EXPECT_TRUE(rig->screenshot("window-sign-in-introduction"));
  // Its page's SIGN IN, the last button of its bottom row (40 high, 32 above the bottom,
  // 40 in from the right, at least 60 wide).
  const ProbedWidget view = *shown->named(kPresentation);
  const QPoint origin = view.centre() - view.frame().center();
  ASSERT_TRUE(rig->click(origin + QPoint(view.frame().right() - 70, view.frame().bottom() - 52)));
  const std::vector<std::string> opened = browserOpened();
  ASSERT_EQ(opened.size(), 1u) << rig->windowLog();
  EXPECT_TRUE(std::regex_match(opened[0], kAuthorisationAddress)) << opened[0];
  EXPECT_TRUE(rig->probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation) && !w.named("QBSSO"); }))
      << "the introduction or its sheet stays after its SIGN IN";
  EXPECT_TRUE(waitFor([&] { return global().getBool(kOnboardingHasRun); })) << "the introduction is not recorded as run";
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

TEST_F(WindowSignIn, WhereTheIntroductionCannotBeShownANewUsersSignInGoesOnToTheBrowser) {
  struct Case {
    const char* where;
    std::function<std::optional<ProbedWidget>()> signIn;
  };
  const Case cases[] = {
      {"footer",
       [&]() -> std::optional<ProbedWidget> {
         std::optional<ProbedWidget> button;
         rig->probeUntil([&](const ProbedWindow& w) {
           button = w.named("SSOButton");
           return button && button->o["enabled"].toBool() && button->reachable();
         });
         return button;
       }},
      {"Backups page", [&] { return backupsSignIn(); }},
  };
  resourcesWithoutTheIntroductionsPage();
  rig->logBrowserOpens();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    if (rig->window) {  // the next case on a window started again, the user still new
      rig->close();
      ASSERT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
      fs::remove(rig->home / "browser/opened.log");
    }
    ASSERT_TRUE(rig->open()) << rig->failure();
    ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
    const std::optional<ProbedWidget> button = c.signIn();
    ASSERT_TRUE(button) << rig->windowLog();
    ASSERT_TRUE(rig->browserOpens().empty()) << "the browser was called before SIGN IN";
    rig->click(*button);
    const std::vector<std::string> opened = browserOpened();
    ASSERT_EQ(opened.size(), 1u) << rig->windowLog();
    EXPECT_TRUE(std::regex_match(opened[0], kAuthorisationAddress)) << opened[0];
    EXPECT_FALSE(global().getBool(kOnboardingHasRun)) << "an introduction never shown is recorded as run";
  }
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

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
  // A notice of one action has one button.
  const std::vector<ProbedWidget> oks = shownButtonsTitled(*said, "OK");
  EXPECT_EQ(oks.size(), 1u) << "OK buttons on the notice:\n" << described(oks);
  // Its button closes it.
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  EXPECT_TRUE(rig->probeUntil([](const ProbedWindow& w) { return !textShown(w, "No web browser").has_value(); }));
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

TEST_F(WindowSignIn, AnIntroductionWhosePageIsMissingIsNotRecordedAsRun) {
  resourcesWithoutTheIntroductionsPage();
  ASSERT_TRUE(rig->open()) << rig->failure();
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  ASSERT_TRUE(waitFor([&] { return rig->windowLog().find("index.html not found") != std::string::npos; }))
      << "the window did not try the introduction\n" << rig->windowLog();
  rig->close();
  ASSERT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
  EXPECT_FALSE(global().getBool(kOnboardingHasRun)) << rig->windowLog();
}

// The guided tour the window shows: its sheet (named for its nib, "...Onboarding") and the
// close button on it; nullopt when none is up.
std::optional<ProbedWidget> tourCloseButton(const ProbedWindow& w) {
  for (const ProbedWidget& sheet : w.widgets()) {
    if (sheet.visible().isEmpty() || !sheet.name().endsWith("Onboarding")) continue;
    for (const ProbedWidget& close : w.widgets())
      if (close.name() == "closeButton" && !close.visible().isEmpty() && sheet.frame().contains(close.frame()))
        return close;
  }
  return std::nullopt;
}

// On the dial keyboard's page, the browser's redirect of a sign-in that did not work comes
// while a guided tour is up (the keyboard's, which the agent's plug-in installation opens):
// its result waits behind the tour. The installation asked for again starts a new tour; once the person has closed
// the tours with their close buttons, the result's sheet says that signing in did not work.
TEST_F(WindowSignIn, ASignInResultQueuedBehindATourIsShownInItsTurn) {
  rig->client->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, plist::Dictionary{{kOnboardingHasRun, true}});
  const BuildWindowTexts texts("en_US");
  const QString failed = paneLocalizedString(texts.resources(), "SSO_SIGN_IN_FAILED");
  ASSERT_NE(failed, "SSO_SIGN_IN_FAILED") << "not in the tables";
  ASSERT_TRUE(rig->open()) << rig->failure();
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  // The dial keyboard's page, its first visit's tour closed.
  const std::string keyboard = nameOf(rig->devices, kDialKeyboard);
  const auto selector = rig->probeUntil([&](const ProbedWindow& w) { return tileOf(w, keyboard).has_value(); });
  ASSERT_TRUE(selector && rig->click(*tileOf(*selector, keyboard))) << "no tile of " << keyboard;
  ASSERT_TRUE(rig->probeUntil([&](const ProbedWindow& w) {
    const auto name = w.named("deviceNameOutlet");
    return name && name->text().toStdString() == keyboard;
  })) << "the dial keyboard's page does not open\n"
      << rig->windowLog();
  ASSERT_TRUE(rig->dismissNotices()) << rig->failure();
  // What the agent's new plug-in notice does when the person acts on it.
  const auto installPlugIns = [&] {
    rig->client->call(ipc::DaemonAccessClient::kInterface, "requestInstallPlugins", {}, {});
  };
  const auto tours = [&] {
    const std::string log = rig->windowLog();
    std::size_t count = 0;
    for (auto at = log.find("===> Starting new onboarding session."); at != std::string::npos;
         at = log.find("===> Starting new onboarding session.", at + 1))
      ++count;
    return count;
  };
  installPlugIns();
  ASSERT_TRUE(rig->probeUntil([](const ProbedWindow& w) { return tourCloseButton(w).has_value(); }))
      << "the plug-in installation opens no tour\n"
      << rig->windowLog();

  EXPECT_EQ(rig->startAgain({"com.corvane.brivel://cidpauth?error=access_denied"}), 0)
      << readText(rig->home / "again.out");
  ASSERT_TRUE(waitFor([&] {
    return rig->windowLog().find("modal notification of type: QBSSOSheetWrapper") != std::string::npos;
  })) << "the redirect brought no result\n"
      << rig->windowLog();
  installPlugIns();
  ASSERT_TRUE(waitFor([&] { return tours() == 2; })) << "no second tour starts\n" << rig->windowLog();

  std::optional<ProbedWindow> result;
  for (int round = 0; round < 4 && !result; ++round) {
    std::optional<ProbedWidget> close;
    const auto now = rig->probeUntil([&](const ProbedWindow& w) {
      close = tourCloseButton(w);
      return textShown(w, failed).has_value() || (close && close->reachable());
    });
    ASSERT_TRUE(now) << "neither a tour nor the result is up\n" << rig->windowLog();
    if (textShown(*now, failed)) {
      result = now;
      break;
    }
    ASSERT_TRUE(rig->click(*close));
    // That tour gone (the next comes in its own place, or none).
    rig->probeUntil([&](const ProbedWindow& w) {
      const auto next = tourCloseButton(w);
      return !next || next->centre() != close->centre() || textShown(w, failed);
    });
  }
  if (!result) result = rig->probeUntil([&](const ProbedWindow& w) { return textShown(w, failed).has_value(); });
  ASSERT_TRUE(result) << "the sign-in's result never shows\n" << rig->windowLog();
  EXPECT_FALSE(tourCloseButton(*result)) << "the result shows over a tour";
  for (const std::string& fault : layoutFaults(*result)) ADD_FAILURE() << fault;
  EXPECT_TRUE(rig->screenshot("window-sign-in-result-after-tours")) << rig->failure();
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

}  // namespace
}  // namespace prefpane::testing
