// The window's usage events reach the analytics framework as the agent's do: the window's
// analytics object is made with the process's environment (the user's folders, the suite's
// opt-in file, the upload client CORV_ULSCLIENT names), and an event the More Settings page
// sends is written to the client's pipe while the user has opted in, and nowhere while
// they have not. An event with a row of its own in the analytics object goes as that row.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"
#include "Mac/PreferencePane/WindowAnalytics.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane {
namespace {

class WindowAnalyticsTest : public ::testing::Test {
 protected:
  // One environment per process, as in the window: made once for every test of the file.
  static void SetUpTestSuite() {
    root_ = new std::filesystem::path(corv::testing::makeTestFolder("corv-window-analytics"));
    ASSERT_FALSE(root_->empty());
    ::setenv("XDG_CONFIG_HOME", (*root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (*root_ / "data").c_str(), 1);
    ::setenv("CORV_ULSCLIENT", CORV_STAND_IN_CLIENT, 1);
    ::setenv("CORV_TEST_CHILD_LOG", clientLog().c_str(), 1);
    loop_ = new runloop::ManualRunLoop;
    WindowAnalytics::install(*loop_);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*root_);
    delete root_;
  }

  static std::filesystem::path clientLog() { return *root_ / "client.log"; }

  static corv::CORVAnalytics& analytics() {
    corv::CORVAnalytics* shared = corv::CORVAnalytics::sharedAnalytics();
    EXPECT_NE(shared, nullptr) << "the window made no analytics object";
    return *shared;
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
};

TEST_F(WindowAnalyticsTest, AnEventOfAUserWhoOptedInGoesToTheClient) {
  optIn(true);
  WindowLogMoreSettingsAnalytics::shared().moreButtonClicked();
  WindowAnalytics::recordEvent("restoreDefaultsCancelButtonClicked");
  WindowAnalytics::recordEvent("travex_enabled");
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
  EXPECT_TRUE(has("\"evcat\":\"ui\",\"evname\":\"button_click\",\"evdata\":\"more_settings\""))
      << "client lines:\n" << joined(events);
  EXPECT_TRUE(has("\"evcat\":\"ui\",\"evname\":\"button_click\",\"evdata\":\"restore_defaults_cancel\""))
      << "client lines:\n" << joined(events);
  EXPECT_TRUE(has("\"evcat\":\"ui\",\"evname\":\"travex_enabled\""))
      << "client lines:\n" << joined(events);
}

TEST_F(WindowAnalyticsTest, AnEventOfAUserWhoOptedOutIsRecordedNowhere) {
  optIn(false);
  const std::size_t before = clientEvents().size();
  WindowLogMoreSettingsAnalytics::shared().moreButtonClicked();
  WindowAnalytics::recordEvent("restoreDefaultsCancelButtonClicked");
  loop_->runUntilIdle();
  EXPECT_EQ(analytics().engine(), nullptr) << "a client was started for a user who opted out";
  endClient();
  EXPECT_EQ(clientEvents().size(), before);
}

// The event texts of the window's call sites as the framework's entries.
TEST(WindowAnalyticsEvents, TextsBecomeCategoryNameAndData) {
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, const char*>> expected;
  };
  const Case cases[] = {
      {"ui button_click add_application_profile",
       {{"evcat", "ui"}, {"evname", "button_click"}, {"evdata", "add_application_profile"}}},
      {"settings backlight_enabled 405e", {{"evcat", "settings"}, {"evname", "backlight_enabled"}, {"evdata", "405e"}}},
      {"discovery_started 1a2b hosts 2", {{"evcat", "ui"}, {"evname", "discovery_started"}, {"evdata", "1a2b hosts 2"}}},
      {"travex_enabled", {{"evcat", "ui"}, {"evname", "travex_enabled"}}},
      {"ui", {{"evcat", "ui"}}},
  };
  for (const Case& c : cases) {
    const plist::Dictionary dictionary = WindowAnalytics::eventDictionary(c.text);
    std::vector<std::pair<const char*, const char*>> expected = c.expected;
    EXPECT_EQ(dictionary.size(), expected.size()) << c.text;
    for (const auto& [key, value] : expected) EXPECT_EQ(dictionary.getString(key, "(none)"), value) << c.text << ": " << key;
  }
}

}  // namespace
}  // namespace prefpane
