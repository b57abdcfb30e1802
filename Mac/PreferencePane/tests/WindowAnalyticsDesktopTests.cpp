// The window's usage events as a person causes them: the window started from its desktop
// entry against the agent with scripts/run's devices, a click on a device tile and on the
// mouse page's More Settings button, and what the analytics framework of the window's
// process handed over to its upload client (a stand-in client that keeps every line of its
// pipe). A user who opted in gets the events in the framework's own forms (the page's tab
// with the mouse's product id, the More Settings click, the Backups page's visit); for a user
// who did not, no client is started and nothing is handed over, though the window reached
// the same events.

#include <string>
#include <vector>

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/OptInFiles.h"
#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

class WindowAnalyticsOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    rig.windowEnvironment = {"XDG_CONFIG_HOME=" + (rig.home / ".config").string(),
                             "XDG_DATA_HOME=" + (rig.home / ".local/share").string(),
                             std::string("CORV_ULSCLIENT=") + CORV_STAND_IN_CLIENT,
                             "CORV_TEST_CHILD_LOG=" + clientLog().string()};
  }

  fs::path clientLog() const { return rig.home / "client.log"; }

  // The user's choice where the suite keeps it.
  void optIn(bool value) {
    const fs::path file = rig.home / ".config/corvane" / (std::string(corv::CORVAnalyticsBuildGroupID()) + ".plist");
    ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(file, value));
  }

  // The window's event lines handed to the client (not the client's start line).
  std::vector<std::string> windowEvents() const {
    std::vector<std::string> out;
    std::istringstream lines(readText(clientLog()));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("{\"app\":\"CorvBrivel\",", 0) == 0) out.push_back(line);
    return out;
  }
  bool handedOver(const std::string& entries) const {
    for (const std::string& line : windowEvents())
      if (line.find(entries) != std::string::npos) return true;
    return false;
  }

  // The mouse's tile clicked, its first-visit notices closed, its More Settings opened and
  // closed with OK.
  void openTheMousesMoreSettings() {
    const std::string mouseName = nameOf(rig.devices, kMouse);
    ASSERT_FALSE(mouseName.empty());
    ASSERT_TRUE(rig.open()) << rig.failure();
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); }));
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
    const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
    ASSERT_TRUE(selector);
    ASSERT_TRUE(rig.click(*tileOf(*selector, mouseName)));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.find("prefpane::DeviceSelectorItemView").empty(); }))
        << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
    const auto page = rig.probeUntil([](const ProbedWindow& w) { return w.named("moreSettings").has_value(); });
    ASSERT_TRUE(page) << "no More Settings button on the mouse page\n" << rig.windowLog();
    ASSERT_TRUE(rig.click(*page->named("moreSettings")));
    const auto sheet = rig.probeUntil([](const ProbedWindow& w) { return w.named("okButton").has_value(); });
    ASSERT_TRUE(sheet) << rig.windowLog();
    ASSERT_TRUE(rig.click(*sheet->named("okButton")));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("okButton"); })) << "More Settings stays";
  }

  DesktopWindowRig rig;
};

TEST_F(WindowAnalyticsOnDesktop, AnOptedInUsersClicksReachTheFrameworkInTheirOwnForms) {
  optIn(true);
  openTheMousesMoreSettings();
  EXPECT_TRUE(waitFor([&] { return handedOver("\"evcat\":\"ui\",\"evname\":\"button_click\",\"evdata\":\"more\""); }))
      << "client lines:\n" << readText(clientLog()) << rig.windowLog();
  // The mouse page's first tab, with the mouse's product id.
  EXPECT_TRUE(waitFor([&] {
    return handedOver("\"evname\":\"tab_change\",\"evdata\":\"0\",\"evdata2\":\"\",\"evstatus\":\"2b030\"");
  })) << "client lines:\n" << readText(clientLog());
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

TEST_F(WindowAnalyticsOnDesktop, AUserWhoDidNotOptInHasNothingHandedOver) {
  optIn(false);
  openTheMousesMoreSettings();
  // The window reached the events the opted-in user's clicks send.
  EXPECT_TRUE(waitFor([&] { return rig.windowLog().find("analytics: more_settings") != std::string::npos; }))
      << rig.windowLog();
  EXPECT_NE(rig.windowLog().find("analytics: tab_changed 0"), std::string::npos) << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
  EXPECT_FALSE(fs::exists(clientLog())) << "a client was started: " << readText(clientLog());
  EXPECT_EQ(windowEvents(), std::vector<std::string>{});
}

// The Backups page of More Settings reports its visit through the analytics object the
// window's start hands its pages: the mouse page's device, in the framework's form.
TEST_F(WindowAnalyticsOnDesktop, AnOptedInUsersVisitToTheBackupsPageReachesTheFramework) {
  optIn(true);
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openMoreSettingsItem(rig, nameOf(rig.devices, kMouse), "Backups")) << rig.failure() << rig.windowLog();
  EXPECT_TRUE(waitFor([&] { return handedOver("\"evcat\":\"ui\",\"evname\":\"sso_more_settings_backup\""); }))
      << "client lines:\n" << readText(clientLog()) << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// The Analytics page's privacy-policy button as a person clicks it: the browser (a logging
// xdg-open first on the window's path) is asked for the maker's https page.
TEST_F(WindowAnalyticsOnDesktop, ThePrivacyPolicyButtonOpensTheMakersPageInTheBrowser) {
  rig.logBrowserOpens();
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openMoreSettingsItem(rig, nameOf(rig.devices, kMouse), "Analytics")) << rig.failure() << rig.windowLog();
  std::optional<ProbedWidget> button;
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    button = w.named("privacyURLButton");
    return button && button->reachable();
  })) << rig.windowLog();
  ASSERT_TRUE(rig.click(*button));
  ASSERT_TRUE(waitFor([&] { return !rig.browserOpens().empty(); })) << "the browser was not called\n" << rig.windowLog();
  EXPECT_EQ(rig.browserOpens(), (std::vector<std::string>{"https://corvane.com/legal/product-privacy-policy.html"}));
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
