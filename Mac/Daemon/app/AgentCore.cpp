#include "Mac/Daemon/app/AgentCore.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "CrossPlatform/xlog/src/ProgramDefaults.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentStartFailure.h"
#include "Mac/Daemon/app/AgentStrings.h"
#include "Mac/Daemon/app/AgentWindowApplication.h"
#include "Mac/Daemon/app/QBAgentAnalytics.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/plugins/PluginHostLog.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/ipc/NameOwner.h"

namespace agent {

namespace {

// The domain of the agent's user defaults.
constexpr const char* kAgentDefaultsDomain = "com.corvane.tarsel";
// The user's answer to enabling the GNOME Shell extension that tells the window in front: a
// global setting the settings window stores at its first run; until it is true the
// extension stays off.
constexpr const char* kForegroundExtensionAgreedKey = desktop::GnomeShellForegroundSource::kAgreedSettingKey;

// Tests of the process shorten the device library's retry delays (1 to 100 percent).
std::uint32_t retryDelayPercentOfEnvironment() {
  std::uint32_t retryDelayPercent = 100;
  if (const char* percent = std::getenv("CORV_DEVICE_RETRY_DELAY_PERCENT"); percent && *percent) {
    char* end = nullptr;
    const long value = std::strtol(percent, &end, 10);
    if (*end == '\0' && value >= 1 && value <= 100) {
      retryDelayPercent = static_cast<std::uint32_t>(value);
      APP_LOG(1, "device retry delays shortened to %ld percent", value);
    } else {
      APP_LOG(0, "CORV_DEVICE_RETRY_DELAY_PERCENT ignored: not a number from 1 to 100");
    }
  }
  return retryDelayPercent;
}

int terminationSignalFd() {
  const sigset_t signals = AgentCore::terminationSignals();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

std::unique_ptr<sdbus::IConnection> connectToSessionBus() {
  try {
    return sdbus::createSessionBusConnection();
  } catch (const sdbus::Error& e) {
    APP_LOG(0, "cannot reach the session bus: %s", e.what());
    throw AgentStartFailure(1);
  }
}

std::unique_ptr<ipc::DBusNotificationCenter> openNotificationCenter() {
  try {
    return std::make_unique<ipc::DBusNotificationCenter>();
  } catch (const std::runtime_error& e) {
    APP_LOG(0, "notifications cannot be posted: %s; this one exits", e.what());
    throw AgentStartFailure(1);
  }
}

// `container`, told the folder of the "--log_directory" argument of the command line the
// agent read at its start.
corvane::IoC::Context& withLogFolder(corvane::IoC::Context& container) {
  if (std::string folder; corvane::CommandLineParser::Instance().GetArg("log_directory", folder))
    container.SetLogDirectory(folder);
  return container;
}

}  // namespace

sigset_t AgentCore::terminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
  return signals;
}

AgentCore::LogsOfDefaults::LogsOfDefaults(defaults::UserDefaults& userDefaults) {
  xlog_program::readLogKeysFrom(userDefaults);
  connectLibraryTracesToAgentLog();
  connectPluginHostLogToAgentLog();
}

AgentCore::MainLoopOfProcess::MainLoopOfProcess(runloop::QtMainLoop& loop, AgentWindowApplication& windows) {
  runloop::RunLoop::setMain(&loop);
  // A display that went away and came back gets the windows again.
  windows.followDisplay(loop, std::chrono::seconds(1));
}

AgentCore::BusName::BusName(sdbus::IConnection& connection) {
  try {
    connection.requestName(kDaemonBusName);
  } catch (const sdbus::Error& e) {
    // Only a name that has an owner means another agent runs; a bus that went away while
    // this one asked is a failed start.
    const std::string& error = e.getName();
    if (error == "org.freedesktop.DBus.Error.FileExists" || error == "System.Error.EEXIST") {
      // On a bus other users reach, the holder may be another user's program.
      std::optional<ipc::NameOwner> owner;
      try {
        owner = ipc::ownerOfName(connection, kDaemonBusName);
      } catch (const sdbus::Error&) {
      }
      if (owner && owner->uid != ::geteuid()) {
        APP_LOG(0, "%s is held by %s, a program of user %u, not of this user; this one exits (%s)", kDaemonBusName,
                owner->uniqueName.c_str(), static_cast<unsigned>(owner->uid), e.what());
      } else {
        APP_LOG(0, "another CorvMgrDaemon owns %s; this one exits (%s)", kDaemonBusName, e.what());
      }
      throw AgentStartFailure(2);
    }
    APP_LOG(0, "cannot take the name %s on the session bus: %s; this one exits", kDaemonBusName, e.what());
    throw AgentStartFailure(1);
  }
}

AgentCore::AgentCore(AgentWindowApplication& windows)
    : windows(windows),
      containerScope_(withLogFolder(container)),
      userDefaults(kAgentDefaultsDomain),
      logs_(userDefaults),
      strings(std::make_shared<const AgentStrings>(
          AgentStrings::load(PathUtils::GetResourcesFolder(), corv::Locale::current()))),
      texts([strings = strings](const std::string& key) { return strings->localized(key); }),
      hidBackend(vurov::HidBackendOfEnvironment()),
      deviceLibrary(hidBackend.backend(), retryDelayPercentOfEnvironment()),
      deviceLibraryShutdown(deviceLibrary),
      signalFd_(terminationSignalFd()),
      mainLoopOfProcess_(loop, windows),
      connection(connectToSessionBus()),
      busName_(*connection),
      driver(*connection, loop,
             [this](const std::string& why) {
               APP_LOG(0, "session bus connection lost: %s", why.c_str());
               requestTermination();
             }),
      rearm([this] { driver.rearm(); }),
      notificationCenter_(openNotificationCenter()),
      notifications(*notificationCenter_),
      apiNotifications(notifications, *connection, loop, rearm),
      darwin(apiNotifications),
      analyticsObject_(QBAgentAnalytics::makeAnalytics(loop, notifications, kBundleVersion)),
      analytics(*analyticsObject_),
      fileVault(std::make_shared<QBDeviceFileVaultManager>(texts)),
      liveObjects(std::make_shared<LiveDeviceObjects>()),
      settings(storeConfiguration()),
      userNotifications(*connection, "CorvMgrDaemon", rearm) {
  // The process's log engine takes its configuration from the container here, where it is
  // current: the threads that write to the engine later have none.
  if (auto engine = corvane::LogEngine::Instance()) engine->GetLogConfigurator();
}

AgentCore::~AgentCore() {
  if (signalFd_ >= 0) close(signalFd_);
}

QBSettingsManager::Configuration AgentCore::storeConfiguration() {
  auto configuration = QBSettingsManager::Configuration::fromEnvironment(kBundleVersion);
  // The device objects' own defaults, changes and per-unit keys, answered by the live objects.
  configuration.deviceFactory = std::make_shared<QBDeviceFactory>(liveObjects);
  configuration.setFileVaultNoticeState = [fileVault = fileVault](int state) { fileVault->setState(state); };
  configuration.postDaemonNotification = [this](int type, std::uint32_t pid, std::uint32_t unitId,
                                                std::uint32_t extendedModelId, const plist::Value& data) {
    const plist::Dictionary* dictionary = data.asDict();
    if (type == kDaemonNotificationGlobalSettingsChanged && dictionary)
      if (const plist::Value* answer = dictionary->get(kForegroundExtensionAgreedKey))
        loop.perform([this, agreed = answer->readBool().value_or(false)] {
          if (foregroundExtensionAnswered_) foregroundExtensionAnswered_(agreed);
        });
    events.daemonNotification.post(type, pid, unitId, extendedModelId, dictionary);
  };
  osVersionLegacy_ = configuration.osVersionLegacy;
  return configuration;
}

std::function<std::string(const std::string&)> AgentCore::brandedTexts() const {
  return [texts = texts, &brandDomains = brandDomains](const std::string& key) {
    const std::string found = texts(key);
    return found.empty() ? std::string() : Branded::brandedString(found, corv::Locale::current(), brandDomains);
  };
}

void AgentCore::requestTermination() {
  if (terminate_) loop.perform([this] { terminateOnce(); });
}

void AgentCore::terminateOnce() {
  if (terminating_ || !terminate_) return;
  terminating_ = true;
  terminate_();
}

void AgentCore::run(std::function<void()> launch) {
  runloop::SourceRef signalSource;
  if (signalFd_ >= 0) {
    signalSource = loop.addFd(signalFd_, runloop::kReadable, [this](unsigned) {
      signalfd_siginfo info{};
      while (read(signalFd_, &info, sizeof info) == sizeof info)
        APP_LOG(2, "received %s: stopping", strsignal(int(info.ssi_signo)));
      terminateOnce();
    });
  }
  loop.perform(std::move(launch));
  // A bus lost while the agent was still starting up (its failure handler found no
  // termination steps yet) ends the agent once it has launched, as a loss later does.
  if (driver.failed()) requestTermination();
  loop.run();
  if (signalSource) signalSource->cancel();
}

}  // namespace agent
