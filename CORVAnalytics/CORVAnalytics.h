#pragma once
// The one analytics object of a process that records usage (the agent, the settings
// window). It keeps the user's opt-in, which is one for the whole suite and read fresh from
// the opt-in files at every decision; starts and ends the upload client through an engine;
// hands each event to it; records the application's start and quit; and keeps the opt-in
// in step across the suite's processes with the sync notification.
//
// Opting out stops sending at once: the choice is stored first, no further event goes
// out, the client is told ".EOF" (it writes what it holds and ends, without uploading),
// and once it has ended the user's stored events are removed.
//
// Everything runs on the main loop's thread; the client's end is handed to it.

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "CORVAnalytics/CORVAnalyticsEngine.h"
#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {

class CORVAnalytics {
 public:
  virtual ~CORVAnalytics();
  CORVAnalytics(const CORVAnalytics&) = delete;
  CORVAnalytics& operator=(const CORVAnalytics&) = delete;

  // What an analytics object is made with: its application's settings, the loop it runs on
  // (required) and the centre its opt-in sync notification goes through (none: its changes
  // are not announced to the suite's other processes nor theirs followed; the opt-in files
  // are read at every decision all the same).
  struct Environment {
    CORVAnalyticsSettings settings;
    runloop::RunLoop* mainLoop = nullptr;
    ipc::NotificationCenter* notifications = nullptr;
  };

  // The object of the application the environment names; refuses an environment without
  // a main loop. The observer of the sync notification is added on the main loop.
  explicit CORVAnalytics(const Environment& environment);

  std::string syncSuiteKey() const;
  // The opt-in as the two files give it now.
  bool analyticsEnabled() const;

  void onUserOptedIn(bool optIn) { onUserOptedIn(optIn, false, true); }
  // Records and applies a choice. `flush` is kept for callers; an opt-out always ends the
  // client with ".EOF".
  void onUserOptedIn(bool optIn, bool quietly, bool flush);
  virtual void analyticsEnabledSettingWillChange(bool) {}
  virtual void analyticsEnabledSettingDidChange(bool) {}
  void syncSuiteOptInOutSettings(const ipc::Notification& notification);

  // Makes sure an engine exists while the opt-in is on; answers whether it is on.
  bool launchApp();
  // Passes one event on while the opt-in is on; drops it otherwise.
  void sendAnalyticsWithDictionary(const plist::Dictionary& event);
  void onAppStarted();
  void onAppStartedByInitiator(const std::string& initiator);
  void onAppQuit();
  void closeAnalytics();
  void shutoff();
  // Waits, at most 30 seconds, until no engine is current.
  void waitForNilEngine();
  void prepareForUpgrade();
  void prepareForUninstallation();

  const std::shared_ptr<CORVAnalyticsEngine>& engine() const { return engine_; }
  const std::set<std::shared_ptr<CORVAnalyticsEngine>>& analyticsSet() const { return analyticsSet_; }
  const std::string& session() const { return session_; }
  bool uninstalling() const { return uninstalling_; }
  bool upgrading() const { return upgrading_; }
  const CORVAnalyticsSettings& settings() const { return settings_; }

 private:
  void endEngine(bool withOff);
  void engineEnded(const std::shared_ptr<CORVAnalyticsEngine>& engine);
  void removeEventsWhenOptedOut();
  void postSync();

  CORVAnalyticsSettings settings_;
  runloop::RunLoop& loop_;
  ipc::NotificationCenter* notifications_;
  std::shared_ptr<CORVAnalyticsEngine> engine_;
  std::set<std::shared_ptr<CORVAnalyticsEngine>> analyticsSet_;
  std::string session_;
  bool uninstalling_ = false;
  bool upgrading_ = false;
  ipc::ObserverId observer_ = ipc::kNoObserver;
  std::shared_ptr<CORVAnalytics*> self_;  // weak handles for blocks and timers
};

}  // namespace corv
