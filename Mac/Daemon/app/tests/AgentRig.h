#pragma once
// The application and its server over fakes: a manual loop on a fake clock, an in-process
// notification centre, a settings store and user defaults in a temporary folder, a
// recording device manager and neighbours, and fake session events.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Mac/Daemon/app/YMApplicationDelegate.h"
#include "Mac/Daemon/app/tests/RecordingNeighbours.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/power/FakeSessionEvents.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent::testing {

// The in-process centre, writing each post into the journal too.
class JournalingNotificationCenter : public ipc::NotificationCenter {
 public:
  explicit JournalingNotificationCenter(Journal journal) : journal_(std::move(journal)) {}
  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override {
    std::string entry = "post " + name;
    if (const plist::Value* type = userInfo.get("notificationType")) entry += " " + type->describe();
    journal_->push_back(entry);
    if (duringPost) duringPost(name);
    inner_.post(name, object, userInfo);
  }
  // Runs inside each post, before delivery (as a bus connection sends).
  std::function<void(const std::string& name)> duringPost;
  using NotificationCenter::post;
  ipc::ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override {
    return inner_.addObserver(name, loop, std::move(handler));
  }
  void removeObserver(ipc::ObserverId id) override { inner_.removeObserver(id); }
  std::vector<ipc::Notification> posted() const { return inner_.posted(); }
  void clearPosted() { inner_.clearPosted(); }

 private:
  Journal journal_;
  ipc::InProcessNotificationCenter inner_;
};

struct AgentRig {
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  Journal journal = std::make_shared<std::vector<std::string>>();
  JournalingNotificationCenter notifications{journal};
  // What the store and the device manager report, taken by the interface object.
  AgentEvents events;
  std::unique_ptr<QBSettingsManager> settings;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  RecordingDeviceManager devices{journal};
  power::FakeSessionEvents sessionEvents;
  bluetooth::FakePairedDevices pairedBluetooth;
  desktop::RecordingNotifications userNotices;
  std::vector<std::vector<std::string>> settingsWindowLaunches;
  Neighbours neighbours = recordingNeighbours(journal);
  std::unique_ptr<QBDaemonAPI> api;
  std::unique_ptr<YMApplicationDelegate> delegate;
  int installs = 0;
  int upAndRunning = 0;
  int terminateRequests = 0;
  int heldInputReleases = 0;
  double now = 1000;
  double wallClock = 1.8e9;  // seconds since 1970, for the delegate
  std::vector<bool> libraryLogging;

  // `serverLoop`: the loop the application runs on (default: the manual loop).
  // `configure` may replace neighbours before the application is made.
  explicit AgentRig(runloop::RunLoop* serverLoop = nullptr, const std::function<void(Neighbours&)>& configure = {}) {
    runloop::RunLoop* appLoop = serverLoop ? serverLoop : &loop;
    connectLibraryTracesToAgentLog();
    if (configure) configure(neighbours);
    QBSettingsManager::Configuration c;
    c.settingsFolder = folder / "settings";
    c.root = folder / "root";
    c.bundleVersion = "10.26.0";
    c.osVersionLegacy = "120";
    c.postDaemonNotification = [this](int type, std::uint32_t pid, std::uint32_t unit, std::uint32_t ext,
                                      const plist::Value& data) {
      events.daemonNotification.post(type, pid, unit, ext, data.asDict());
    };
    settings = std::make_unique<QBSettingsManager>(c);
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.tarsel", folder / "defaults");

    QBDaemonAPI::Context a(*appLoop, notifications, *settings, *userDefaults, devices, events, neighbours);
    a.bundleVersion = "10.26.0";
    a.applicationSupportFolder = folder / "support";
    a.resourcesFolder = folder / "resources";
    a.homeFolder = folder.path();
    a.logsFolder = folder / "logs";
    a.desktopFolder = folder / "Desktop";
    a.osVersionLegacy = "120";
    a.now = [this] { return now; };
    a.pairedBluetooth = &pairedBluetooth;
    a.makerVendorId = 0x2B89;
    api = std::make_unique<QBDaemonAPI>(a);
    api->setServerInstaller([this] {
      ++installs;
      journal->push_back("server.install");
      return true;
    });

    YMApplicationDelegate::Context d(*appLoop, notifications, *settings, *userDefaults, devices, sessionEvents,
                                     userNotices, neighbours);
    d.launchSettingsWindow = [this](const std::vector<std::string>& args) {
      settingsWindowLaunches.push_back(args);
      return true;
    };
    d.bundleVersion = "10.26.0";
    d.announceUpAndRunning = [this] {
      ++upAndRunning;
      journal->push_back("upAndRunning");
    };
    d.shutDownDeviceLibrary = [this] { journal->push_back("library.shutdown"); };
    d.terminateApplication = [this] { ++terminateRequests; };
    d.releaseHeldInput = [this] { ++heldInputReleases; };
    d.announceWillSleep = [this] { journal->push_back("features.willSleep"); };
    d.isAdministrator = [] { return false; };
    d.now = [this] { return wallClock; };
    d.logSettingsFolder = folder / "xlog";
    d.switchLibraryLogging = [this](bool on) { libraryLogging.push_back(on); };
    d.announceLogTags = [this] { journal->push_back("xlog.announceTags"); };
    d.includeLogTags = [this](const ipc::Notification& n) {
      journal->push_back("xlog.includeTags " + n.userInfo.getString("TagName"));
    };
    delegate = std::make_unique<YMApplicationDelegate>(d, *api);
  }

  ~AgentRig() {
    delegate.reset();
    api.reset();
  }

  void launch() {
    delegate->applicationDidFinishLaunching();
    loop.runUntilIdle();
  }

  // Names of the notifications posted since the last call.
  std::vector<std::string> postedNames() {
    std::vector<std::string> names;
    for (const auto& n : notifications.posted()) names.push_back(n.name);
    notifications.clearPosted();
    return names;
  }

  RecordingUpdates& updates() { return static_cast<RecordingUpdates&>(*neighbours.updates); }
  RecordingAnalytics& analytics() { return static_cast<RecordingAnalytics&>(*neighbours.analytics); }
  RecordingCrossComputer& crossComputer() { return static_cast<RecordingCrossComputer&>(*neighbours.crossComputer); }
};

}  // namespace agent::testing
