// The window's usage events reach the analytics framework as the agent's do: the window's
// analytics object is made with the window's environment (the user's folders, the suite's
// opt-in file, the upload client CORV_ULSCLIENT names), and an event the More Settings page
// sends is written to the client's pipe while the user has opted in, and nowhere while
// they have not. Each event goes in the form of its own method of the analytics object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"
#include "Mac/PreferencePane/KeyboardPages/TouchSettingsAnalytics.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane {
namespace {

class WindowAnalyticsTest : public ::testing::Test {
 protected:
  // One window's object, made once for every test of the file.
  static void SetUpTestSuite() {
    root_ = new std::filesystem::path(corv::testing::makeTestFolder("corv-window-analytics"));
    ASSERT_FALSE(root_->empty());
    ::setenv("XDG_CONFIG_HOME", (*root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (*root_ / "data").c_str(), 1);
    ::setenv("CORV_ULSCLIENT", CORV_STAND_IN_CLIENT, 1);
    ::setenv("CORV_TEST_CHILD_LOG", clientLog().c_str(), 1);
    loop_ = new runloop::ManualRunLoop;
    window_ = WindowAnalytics::makeAnalytics(*loop_).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    loop_->runUntilIdle();
    delete loop_;
    std::filesystem::remove_all(*root_);
    delete root_;
  }

  static std::filesystem::path clientLog() { return *root_ / "client.log"; }

  static corv::CORVAnalytics& analytics() {
    EXPECT_NE(window_, nullptr) << "the window made no analytics object";
    return *window_;
  }

  // The user's choice, stored where the agent reads it.
  static void optIn(bool value) {
    auto path = corv::CORVAnalyticsSuiteDefaultsPath(analytics().settings());
    ASSERT_TRUE(path);
    ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*path, value));
  }

  // The event lines the client was handed (not its start lines nor the control lines).
  static std::vector<std::string> clientEvents() {
    std::vector<std::string> out;
    std::ifstream in(clientLog());
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '{') out.push_back(line);
    return out;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

  // Ends the client (it writes what it holds), so that its log is complete.
  static void endClient() {
    const std::shared_ptr<corv::CORVAnalyticsEngine> engine = analytics().engine();
    if (!engine) return;
    const pid_t pid = engine->analyticsTask();
    analytics().closeAnalytics();
    if (pid > 0) corv::testing::waitUntilEnded(pid);
    loop_->runUntilIdle();
  }

  void TearDown() override { endClient(); }

  static inline std::filesystem::path* root_ = nullptr;
  static inline runloop::ManualRunLoop* loop_ = nullptr;
  static inline corv::QBAnalytics* window_ = nullptr;  // the window's analytics object
};

TEST_F(WindowAnalyticsTest, AnEventOfAUserWhoOptedInGoesToTheClient) {
  optIn(true);
  WindowMoreSettingsAnalytics(window_).moreButtonClicked();
  WindowAnalytics::record(window_, "restoreDefaultsCancelButtonClicked",
                          &corv::QBAnalytics::restoreDefaultsCancelButtonClicked);
  WindowAnalytics::record(window_, "travex_enabled", [](corv::QBAnalytics& analytics) {
    analytics.travexEnabledForProductExtended(true, 0x2B030, 0x2);
  });
  loop_->runUntilIdle();
  endClient();

  // The pipe's lines hold their members in a fixed order: the application, its version,
  // then the event's entries.
  const std::vector<std::string> events = clientEvents();
  auto has = [&events](const std::string& entries) {
    for (const std::string& line : events)
      if (line.rfind("{\"app\":\"CorvBrivel\",", 0) == 0 && line.find(entries) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("\"evcat\":\"ui\",\"evname\":\"button_click\",\"evdata\":\"more\""))
      << "client lines:\n" << joined(events);
  EXPECT_TRUE(has("\"evcat\":\"ui\",\"evname\":\"button_click\",\"evdata\":\"restore_defaults_cancel\""))
      << "client lines:\n" << joined(events);
  EXPECT_TRUE(has("\"evcat\":\"settings\",\"evname\":\"travex_enabled\",\"evdata\":\"2b030\""))
      << "client lines:\n" << joined(events);
}

TEST_F(WindowAnalyticsTest, AnEventOfAUserWhoOptedOutIsRecordedNowhere) {
  optIn(false);
  const std::size_t before = clientEvents().size();
  WindowMoreSettingsAnalytics(window_).moreButtonClicked();
  WindowAnalytics::record(window_, "restoreDefaultsCancelButtonClicked",
                          &corv::QBAnalytics::restoreDefaultsCancelButtonClicked);
  loop_->runUntilIdle();
  EXPECT_EQ(analytics().engine(), nullptr) << "a client was started for a user who opted out";
  endClient();
  EXPECT_EQ(clientEvents().size(), before);
}

// The More Settings pages' recorder answers and records with the analytics object it is
// handed, not the window's: here one of another folder, whose user opted in while the
// window's user opted out.
TEST_F(WindowAnalyticsTest, TheMoreSettingsRecorderUsesTheObjectItIsHanded) {
  optIn(false);
  corv::testing::RecordingQBAnalytics handed(
      corv::testing::environmentIn(*root_ / "handed", "com.example.handed", "com.example.brivel", *loop_, nullptr));
  loop_->runUntilIdle();
  ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(handed.settings()), true));

  WindowMoreSettingsAnalytics recorder(&handed);
  EXPECT_TRUE(recorder.analyticsEnabled());
  recorder.keepInMacLayoutEnabled(false, 0x6B35B, 3);
  loop_->runUntilIdle();
  ASSERT_EQ(handed.events.size(), 1u);
  EXPECT_EQ(handed.events.front().getString("evname"), "keep_in_mac_layout_dont");
  EXPECT_EQ(analytics().engine(), nullptr) << "the window's object was asked to send";

  recorder.onUserOptedIn(false);
  EXPECT_FALSE(recorder.analyticsEnabled());
  EXPECT_FALSE(WindowMoreSettingsAnalytics(nullptr).analyticsEnabled()) << "no object: opted out";
}

// The window's recorders of its pages' events, each reaching the framework in its event's
// own form: the product id in hexadecimal and the extended model id under "ext_id".
TEST_F(WindowAnalyticsTest, ThePagesRecordersSendTheirEventsOwnForms) {
  optIn(true);
  struct Case {
    const char* what;
    std::function<void()> record;
    const char* entries;  // the line's members from the category on
    const char* extra;
  };
  const Case cases[] = {
      {"a touchpad switch", [] { EXPECT_TRUE(recordTouchSwitch(window_, "trackpad_tap_to_click", true, 0x6B353, 1)); },
       R"("evcat":"settings","evname":"trackpad_tap_to_click","evdata":"6b353","evdata2":"","evstatus":"true")",
       R"(\"ext_id\":1)"},
      {"a touchpad value", [] { EXPECT_TRUE(recordTouchValue(window_, "trackpad_pointer_speed", 61, 0x6B353, 1)); },
       R"("evcat":"settings","evname":"trackpad_pointer_speed","evdata":"6b353","evdata2":"","evstatus":"61")",
       R"(\"ext_id\":1)"},
      {"the application-specific switch",
       [] { WindowAppSSAnalytics(window_).applicationSpecificSettingsEnabled(true, 0x2B030, 2); },
       R"("evcat":"settings","evname":"application_specific_settings_enabled","evdata":"2b030")", R"(\"ext_id\":2)"},
      {"a keyboard page's layout checkbox",
       [] { WindowMoreSettingsAnalytics(window_).keepInMacLayoutEnabled(false, 0x6B35B, 3); },
       R"("evcat":"settings","evname":"keep_in_mac_layout_dont","evdata":"6b35b")", R"(\"ext_id\":3)"},
  };
  for (const Case& c : cases) c.record();
  // A touch control the table does not know sends nothing.
  EXPECT_FALSE(recordTouchSwitch(window_, "trackpad_unknown_switch", true, 0x6B353, 1));
  EXPECT_FALSE(recordTouchValue(window_, "trackpad_tap_to_click", 1, 0x6B353, 1)) << "a switch is no value";
  loop_->runUntilIdle();
  endClient();

  const std::vector<std::string> events = clientEvents();
  for (const Case& c : cases) {
    bool found = false;
    for (const std::string& line : events)
      found |= line.find(c.entries) != std::string::npos && line.find(c.extra) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": no line with " << c.entries << "\nclient lines:\n" << joined(events);
  }
  for (const std::string& line : events) EXPECT_EQ(line.find("trackpad_unknown_switch"), std::string::npos) << line;
}

}  // namespace
}  // namespace prefpane
