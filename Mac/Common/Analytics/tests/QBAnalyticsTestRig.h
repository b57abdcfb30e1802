#pragma once
// The analytics object of the tests: the events it hands to the framework are recorded
// as dictionaries, on a manual loop with an in-process notification centre, user defaults
// in a temporary folder and a profile delegate and foreground name the test sets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/OptInFiles.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corv::testing {

// An analytics environment whose opt-in, events and master opt-in live below `folder`.
inline CORVAnalytics::Environment environmentIn(const std::filesystem::path& folder, const std::string& groupId,
                                                const std::string& applicationId, runloop::RunLoop& loop,
                                                ipc::NotificationCenter* notifications) {
  CORVAnalytics::Environment environment;
  environment.settings.groupId = groupId;
  environment.settings.applicationId = applicationId;
  environment.settings.configHome = folder / "config";
  environment.settings.dataHome = folder / "data";
  environment.settings.masterOptInFolder = folder / "etc";
  environment.mainLoop = &loop;
  environment.notifications = notifications;
  return environment;
}

class RecordingQBAnalytics : public QBAnalytics {
 public:
  explicit RecordingQBAnalytics(const Environment& environment) : QBAnalytics(environment) {}
  std::vector<plist::Dictionary> events;
  int upgrades = 0;
  int uninstalls = 0;
  void upgradeStartedNotification(const ipc::Notification& n) override {
    ++upgrades;
    QBAnalytics::upgradeStartedNotification(n);
  }
  void uninstallStartedNotification(const ipc::Notification& n) override {
    ++uninstalls;
    QBAnalytics::uninstallStartedNotification(n);
  }

 protected:
  void deliverEvent(const plist::Dictionary& event) override { events.push_back(event); }
};

class FakeProfileDelegate : public CORVAnalyticsApplicationProfileDelegate {
 public:
  std::optional<plist::Dictionary> context;
  int asked = 0;
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() override {
    ++asked;
    return context;
  }
};

class QBAnalyticsRig : public ::testing::Test {
 protected:
  QBAnalyticsRig() {
    char pattern[] = "/tmp/corv-qbanalytics-XXXXXX";
    root_ = ::mkdtemp(pattern);
    CORVAnalytics::Environment environment;
    environment.settings.groupId = "com.example.suite";  // opted out until optIn()
    environment.settings.applicationId = "com.example.agent";
    environment.settings.configHome = root_ / "config";
    environment.settings.dataHome = root_ / "data";
    environment.settings.masterOptInFolder = root_ / "etc";
    environment.mainLoop = &loop;
    environment.notifications = &center;
    defaults = std::make_unique<defaults::UserDefaults>("com.example.agent", root_ / "defaults");
    analytics = std::make_unique<RecordingQBAnalytics>(environment);
    analytics->setUserDefaults(defaults.get());
    analytics->setForegroundApplicationName([this] { return foreground; });
    loop.runUntilIdle();
  }
  ~QBAnalyticsRig() override {
    analytics.reset();
    std::filesystem::remove_all(root_);
  }

  // The user's choice in the suite's opt-in file.
  void optIn(bool optIn = true) {
    ASSERT_TRUE(writeSuiteDefaultsOptIn(*CORVAnalyticsSuiteDefaultsPath(analytics->settings()), optIn));
  }
  // Installs the fake delegate with a settings-window context naming `executable`.
  void useExecutable(const std::string& executable) {
    delegate->context = plist::Dictionary{
        {"params", plist::Dictionary{{"CommandLineArgs", ""}, {"Executable", executable}, {"VersionInfo", ""}}}};
    analytics->setApplicationProfileDelegate(delegate);
  }
  // The one event recorded since the last call; fails unless there was exactly one.
  plist::Dictionary onlyEvent() {
    EXPECT_EQ(analytics->events.size(), 1u);
    plist::Dictionary event = analytics->events.empty() ? plist::Dictionary{} : analytics->events.back();
    analytics->events.clear();
    return event;
  }

  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter center;
  std::unique_ptr<defaults::UserDefaults> defaults;
  std::unique_ptr<RecordingQBAnalytics> analytics;
  std::shared_ptr<FakeProfileDelegate> delegate = std::make_shared<FakeProfileDelegate>();
  std::string foreground;

 private:
  std::filesystem::path root_;
};

// A row of an event table: a call and the one event it sends (none: nothing is sent).
struct Case {
  const char* what;
  std::function<void(QBAnalytics&)> call;
  std::optional<plist::Dictionary> expected;
};

inline void expectCases(QBAnalyticsRig&, RecordingQBAnalytics& analytics, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(analytics);
    if (!c.expected) {
      EXPECT_TRUE(analytics.events.empty());
      analytics.events.clear();
      continue;
    }
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], *c.expected) << plist::Value(analytics.events[0]).describe();
    analytics.events.clear();
  }
}

}  // namespace corv::testing
