#pragma once
// The core every room of the agent is made over, made first and ended last: the cross-
// computer core's container, the agent's user defaults (and its log keys from them), its texts, the device library's facade and
// its shutdown, the main loop, the session bus connection with the agent's name and its
// driver, the notifications (the distributed ones and the agent's own on its connection),
// the analytics object, the agent's events, the settings store and the desktop's notices.
// Its members are made in the order they are declared and end in the reverse order. A
// start that cannot go on throws AgentStartFailure.
// May call: Platform, CrossPlatform, Mac/Common and the agent's settings store, events and
// logs; never a room made over it.

#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/DeviceLibraryShutdown.h"
#include "Mac/Daemon/app/DeviceNotificationPoster.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DarwinNotifyCenter.h"
#include "Platform/runloop/QtMainLoop.h"

namespace corv {
class QBAnalytics;
}

namespace agent {

class AgentStrings;
class AgentWindowApplication;

class AgentCore {
 public:
  static constexpr const char* kBundleVersion = "10.26.0";
  // The maker's vendor id the agent's devices carry.
#ifdef CORV_VENDOR_ID
  static constexpr std::uint16_t kMakerVendorId = CORV_VENDOR_ID;
#else
  static constexpr std::uint16_t kMakerVendorId = 0x2B89;
#endif

  // `windows` outlives the core.
  explicit AgentCore(AgentWindowApplication& windows);
  ~AgentCore();
  AgentCore(const AgentCore&) = delete;
  AgentCore& operator=(const AgentCore&) = delete;

  // The signals that end the agent through its termination steps: SIGTERM, SIGINT, and
  // SIGHUP (the terminal of an agent run by hand closed).
  static sigset_t terminationSignals();

  // What ends the agent (its termination steps): asked for by a lost bus, a termination
  // signal or the application; set once the steps can be taken, nothing before.
  void setTermination(std::function<void()> steps) { terminate_ = std::move(steps); }
  // The agent's text of an English key, branded for the current locale; empty where the
  // agent has none.
  std::function<std::string(const std::string&)> brandedTexts() const;
  // Asks for the termination on the loop; the steps are taken once.
  void requestTermination();
  // Runs the loop until the termination steps stop it, after `launch` on the loop; a bus
  // lost while the agent started ends it once it has launched. The termination signals
  // are taken on the loop.
  void run(std::function<void()> launch);

 private:
  struct LogsOfDefaults {
    explicit LogsOfDefaults(defaults::UserDefaults& userDefaults);
  };
  struct MainLoopOfProcess {
    MainLoopOfProcess(runloop::QtMainLoop& loop, AgentWindowApplication& windows);
  };
  void terminateOnce();
  struct BusName {
    explicit BusName(sdbus::IConnection& connection);
  };

 public:
  AgentWindowApplication& windows;
  // The cross-computer core's container, current on the main thread while the core lives:
  // its platform services read the log configuration from the folder the command line
  // names, and the cross-computer room's services are registered in it.
  corvane::IoC::Context container;

 private:
  const corvane::IoC::ContextScope containerScope_;

 public:
  // Handed to every part that reads a default; made before anything reads one, the log
  // keys read from it from the first log line on.
  defaults::UserDefaults userDefaults;

 private:
  const LogsOfDefaults logs_;

 public:
  // The agent's texts, loaded once before any part shows one; the lookup keeps them.
  const std::shared_ptr<const AgentStrings> strings;
  const device_strings::Lookup texts;
  // The brand's web domains the agent's texts are branded with: it names none.
  const corv::BrandDomains brandDomains{};
  // The HID back end (hidraw, or with CORV_SIM_HID_DIR the simulated devices of that
  // folder), which outlasts the device library.
  const vurov::EnvironmentHidBackend hidBackend;
  // The device library's facade, handed to every part that reaches the library; it goes
  // after every part made over the core.
  vurov::CVurov deviceLibrary;
  // The library is shut down once: by the termination steps at the normal end, else as the
  // core ends after a start that failed or was unwound by an error.
  DeviceLibraryShutdown deviceLibraryShutdown;

 private:
  // Termination signals are taken on the main loop, never by a handler on a random thread.
  const int signalFd_;

 public:
  // The main loop is Qt's, so the agent's windows live on it.
  runloop::QtMainLoop loop;

 private:
  const MainLoopOfProcess mainLoopOfProcess_;

 public:
  const std::unique_ptr<sdbus::IConnection> connection;

 private:
  // Single instance: the bus name, without queueing behind an owner.
  const BusName busName_;
  bool terminating_ = false;
  std::function<void()> terminate_;

 public:
  ipc::BusDriver driver;
  // Re-arms the connection's watches after a call made on it.
  const std::function<void()> rearm;

 private:
  // Its own connection: the bus may have gone since the name was taken.
  const std::unique_ptr<ipc::DBusNotificationCenter> notificationCenter_;

 public:
  ipc::DBusNotificationCenter& notifications;
  // The agent's notifications leave from the connection that owns its name, in order (the
  // Darwin-style ones too: "up and running" must not overtake a later "stopped"). A post
  // only re-arms the connection's watches: serving a method call inside it would enter the
  // poster's caller, which may hold its locks or walk the list it posts from.
  DeviceNotificationPoster apiNotifications;
  ipc::DarwinNotifyCenter darwin;

 private:
  const std::unique_ptr<corv::QBAnalytics> analyticsObject_;

 public:
  // Handed to every part that records usage; it ends after all of them.
  corv::QBAnalytics& analytics;
  // What the rooms report upward: made before all of them, the bus face subscribes to it.
  AgentEvents events;
  // The disk-encryption notice: told by the store of a software update, by the device
  // services of arrivals; its surroundings are filled in by the devices' room.
  const std::shared_ptr<QBDeviceFileVaultManager> fileVault;
  // The device manager's live device objects: where each object it makes enters and finds
  // its siblings, and what the agent (the store's device factory, the actions, the plug-in
  // host, the panel) asks which devices are live.
  const std::shared_ptr<LiveDeviceObjects> liveObjects;

 private:
  // Told on the main loop when the user's answer about the GNOME Shell extension changes.
  std::function<void(bool)> foregroundExtensionAnswered_;
  QBSettingsManager::Configuration storeConfiguration();

 public:
  // Set by the room that follows the application in front; nothing before.
  void followForegroundExtensionAnswer(std::function<void(bool)> answered) {
    foregroundExtensionAnswered_ = std::move(answered);
  }
  // The system's version as the store's configuration names it, for the settings interface.
  const std::string& osVersionLegacy() const { return osVersionLegacy_; }

 private:
  std::string osVersionLegacy_;

 public:
  // Handed to every part that reads or writes settings; it ends after all of them.
  QBSettingsManager settings;
  // The desktop's user notices: the update client's, the campaigns', the device notices and
  // the microphone mute's.
  desktop::FreedesktopNotifications userNotifications;
};

}  // namespace agent
