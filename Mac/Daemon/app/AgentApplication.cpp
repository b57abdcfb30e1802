#include "Mac/Daemon/app/AgentApplication.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/signalfd.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"
#include "CrossPlatform/vurov/Source/MacOS/SimulatedHidEnvironment.h"
#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "CrossPlatform/xlog/src/ProgramDefaults.h"
#include "CrossPlatform/xlog/src/XLogTagProtocol.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/analytics/mac_helpers.h"
#include "Mac/Daemon/analytics/BluetoothEnvironment.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/AgentStrings.h"
#include "Mac/Daemon/app/AgentWindowApplication.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/DeviceLibraryShutdown.h"
#include "Mac/Daemon/app/DeviceNotificationPoster.h"
#include "Mac/Daemon/devices/AgentDeviceManager.h"
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Daemon/app/LibraryDeviceLog.h"
#include "Mac/Daemon/app/DesktopForegroundApplicationSource.h"
#include "Mac/Daemon/app/QBAgentAnalytics.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Mac/Daemon/app/ScopeEnd.h"
#include "Mac/Daemon/account/AgentAccount.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Mac/Daemon/backup/QBSSOSettingsInterface.h"
#include "Mac/Daemon/plugins/AgentPluginDeviceHost.h"
#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"
#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/PluginHostLog.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"
#include "Mac/Daemon/app/UnavailableUpdateClient.h"
#include "Mac/Daemon/app/AgentUpdateClient.h"
#include "Mac/Daemon/app/AdobeIllustratorGarbageCollector.h"
#include "Mac/Daemon/updates/FileNotificationHistory.h"
#include "Mac/Daemon/updates/KPurvekSession.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/app/YMApplicationDelegate.h"
#include "Mac/Daemon/campaigns/AgentCampaignServices.h"
#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"
#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Mac/Daemon/actions/MicrophoneMute.h"
#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Mac/Daemon/devices/legacy/AgentLegacyHidPath.h"
#include "Mac/Daemon/actions/LegacyAgentInjections.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDDescriptions.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"
#include "Mac/Daemon/devices/legacy/SessionIdleTime.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "Platform/hid/HidrawBackend.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/NaturalScrollSetting.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/bluetooth/BluezPairedDevices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/SystemdManagerDisplay.h"
#include "Platform/desktop/StatusNotifierItems.h"
#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DarwinNotifyCenter.h"
#include "Platform/ipc/NameOwner.h"
#include "Platform/input/DesktopGestureTranslator.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/SystemOutput.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/pointer/QtScreens.h"
#include "Platform/power/LogindSessionEvents.h"
#include "Platform/power/LogindSystemPower.h"
#include "Platform/runloop/QtMainLoop.h"
#include "Platform/runloop/SelfEndedThreads.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Platform/desktop/PortalScreenshots.h"
#include "Mac/Daemon/app/AgentNoticeServices.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/permissions/PermissionChecks.h"
#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Mac/Daemon/devices/AgentDeviceServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/travexstatus/AgentTravexStatusItem.h"
#include "Mac/Daemon/travexstatus/NSWorkspace+TravexHelp.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Platform/desktop/DesktopSessionServices.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Platform/desktop/ComputerName.h"
#include "Mac/Daemon/app/AgentGesturePreferences.h"
#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"
#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/StoredTravexConfigurations.h"
#include "Mac/Daemon/travex/TravexAgentHost.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/pastewindows/QBFileReplaceWindowController.h"
#include "Mac/Daemon/pastewindows/QBPasteTransferProgressWindowController.h"
#include "Mac/Daemon/pastewindows/TravexPasteSessionViews.h"

namespace agent {

namespace {

constexpr const char* kBundleVersion = "10.26.0";
// The domain of the agent's user defaults.
constexpr const char* kAgentDefaultsDomain = "com.corvane.tarsel";
// The user's answer to enabling the GNOME Shell extension that tells the window in front: a
// global setting the settings window stores at its first run; until it is true the
// extension stays off.
constexpr const char* kForegroundExtensionAgreedKey = desktop::GnomeShellForegroundSource::kAgreedSettingKey;

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

// Opens a web address with the desktop's handler (xdg-open, its argument as one word, no
// shell); the child is waited for off the main loop.
void openWithDesktop(const std::string& url) {
  std::thread([url] {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) == 0)
      waitpid(pid, nullptr, 0);
    else
      APP_LOG(1, "xdg-open could not be started for the support article");
  }).detach();
}

// The Bluetooth report of the agent: the environment from the system, its weekly event
// through the analytics, its stamp in the global settings, the identifier in the user's
// data folder, and the usage-logging host and key from the installed configuration
// (none installed: problem reports are not sent).
std::unique_ptr<BluetoothReport> makeAgentBluetoothReport(runloop::RunLoop& loop, QBSettingsManager& settings,
                                                          bluetooth::PairedDevices& paired, std::uint16_t vendorId,
                                                          const std::string& version, corv::QBAnalytics& analytics) {
  auto environment = std::make_shared<BluetoothEnvironment>(
      BluetoothEnvironment::Sources::system(paired, version, vendorId,
                                            [](const std::string& line) { APP_LOG(1, "%s", line.c_str()); }));
  BluetoothReport::Environment e;
  e.loop = &loop;
  e.reportDictionary = [environment] { return environment->reportDictionary(); };
  e.bluetoothReport = [&analytics](const plist::Dictionary& report) { analytics.bluetoothReport(report); };
  e.globalSettings = [&settings] { return settings.accessGlobalSettings(); };
  e.updateGlobalSettings = [&settings](const plist::Dictionary& changes) { settings.updateGlobalSettings(changes); };
  e.now = [] { return std::chrono::system_clock::now(); };
  e.identifierFile = PathUtils::GetApplicationSupportFolder() / "com.corvane.BrivelSuite.plist";
  const plist::Result<plist::Value> configuration =
      plist::readPropertyListFile("/etc/corvane/com.corvane.manager.usagelogging.plist");
  if (configuration.ok()) {
    if (const plist::Value* host = configuration.value().get("Host")) e.host = host->stringOr("");
    if (const plist::Value* key = configuration.value().get("APIKey")) e.apiKey = key->stringOr("");
  }
  e.log = [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); };
  return std::make_unique<BluetoothReport>(std::move(e));
}

// The agent device manager the application runs with: the device layer's, over the
// device library. Its device objects read and write `settings` (the agent's store, which
// outlives the manager), run their tasks through `taskRunner` (the task registry's with
// the actions' context, which outlives the manager), hand their
// implementations `featureServices`, their mice's cross-computer implementations
// `travexServices`, and their special-keys implementations are made with the runner, the
// gesture handlers' maker and the desktop's key repeat (`keyRepeat`, which outlives the manager). The objects and the
// manager tell the application through `deviceServices`; the objects with application
// profiles follow `foreground`; their wheel handlers scroll through `wheelServices`; they
// and their implementations ask `pluginHost` for plug-ins. Each object enters
// `liveObjects`, the manager's, where the objects find their siblings. Which devices it
// supports the agent's `userDefaults` decide. It reaches the library through
// `deviceLibrary`, which outlives it.
std::unique_ptr<AgentDeviceManagerAccess> makeAgentDeviceManager(QBSettingsManager& settings,
                                                                 std::shared_ptr<LiveDeviceObjects> liveObjects,
                                                                 SystemKeyRepeat* keyRepeat,
                                                                 std::shared_ptr<QBFeatureServices> featureServices,
                                                                 std::shared_ptr<QBPDeviceServices> travexServices,
                                                                 std::shared_ptr<AgentDeviceServices> deviceServices,
                                                                 std::shared_ptr<QBForegroundApplicationDetector> foreground,
                                                                 std::shared_ptr<WheelServices> wheelServices,
                                                                 std::shared_ptr<QBPluginHost> pluginHost,
                                                                 const DeviceTaskRunner& taskRunner,
                                                                 defaults::UserDefaults& userDefaults,
                                                                 vurov::CVurov& deviceLibrary) {
  auto configuration = QBDeviceIoManager::Configuration::fromEnvironment(
      DeviceObjectWiring(settings, std::move(featureServices), deviceServices, std::move(foreground),
                         std::move(wheelServices), std::move(pluginHost), std::move(liveObjects), taskRunner,
                         QBFeatureImplementationFactory::sharedInstance()),
      userDefaults);
  configuration.facade = &deviceLibrary;
  configuration.objectWiring.implementationMakers[QBPDeviceImplementation::kFeatureID] =
      QBPDeviceImplementation::maker(std::move(travexServices));
  configuration.objectWiring.implementationMakers[QB1B04FeatureImplementation::kFeatureID] =
      QB1B04FeatureImplementation::maker(
          {taskRunner, DivertedControlGestureHandlers::maker(QBGestureHandlerFactory::sharedInstance()), keyRepeat});
  return std::make_unique<AgentDeviceManager>(std::move(configuration), std::move(deviceServices));
}

// The microphone mute of the actions (restored at launch and termination, its notice
// switched by the settings window) and the registry's default data.
class AgentActionServices : public ActionServices {
 public:
  // The mute and the registry outlive the services.
  AgentActionServices(MicrophoneMute& microphoneMute, const QBActionRegistry& registry)
      : microphoneMute_(microphoneMute), registry_(registry) {}
  void verifyandUnmute() override { microphoneMute_.verifyandUnmute(); }
  bool isMicrophoneMute() override { return microphoneMute_.isMicrophoneMute(); }
  bool isNotifShown() override { return microphoneMute_.isNotifShown(); }
  void showMuteMicrophoneNotif(bool show) override { microphoneMute_.showMuteMicrophoneNotif(show); }
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t taskId) override {
    const QBActionClass* actionClass = registry_.actionClassForTask(taskId);
    if (!actionClass) return std::nullopt;
    const plist::Value data = actionClass->defaultAssignmentDataForTask(taskId);
    if (const plist::Dictionary* dictionary = data.asDict()) return *dictionary;
    return std::nullopt;
  }

 private:
  MicrophoneMute& microphoneMute_;
  const QBActionRegistry& registry_;
};

// The campaign managers over the desktop's notices, the Updates folder, the agent's texts
// and its device objects (those of devices the successor product handles are left out).
std::shared_ptr<AgentCampaignServices> makeAgentCampaignServices(
    runloop::RunLoop& loop, QBSettingsManager& settings, const device_strings::Lookup& texts,
    desktop::UserNotifications& userNotifications, ipc::NotificationCenter& notifications,
    AgentDeviceManagerAccess& devices, QBVelmoraDeviceManager& velmora, AgentEvents& events,
    const corv::BrandDomains& brandDomains) {
  QBNewSoftwareManager::Environment software{CampaignGlobalSettings(settings), brandDomains};
  software.notifications = &userNotifications;
  software.loop = &loop;
  software.openURL = openWithDesktop;
  software.downloadInstaller = [&events] { events.newSoftwareDownloadRequested.post(); };
  software.installSoftware = [&events] { events.newSoftwareInstallRequested.post(); };
  software.localized = texts;
  QBCampaignNotificationShowManager::Environment campaign{CampaignGlobalSettings(settings)};
  campaign.loop = &loop;
  campaign.updatesFolder = PathUtils::GetUpdatesFolder();
  campaign.devicesModelIds = [&devices] {
    std::vector<std::uint32_t> modelIds;
    for (const auto& device : devices.devices())
      if (device && device->isConnected() && !device->isVelmorSupport()) modelIds.push_back(device->modelId());
    return modelIds;
  };
  campaign.velmoraSoftwareInstalled = [&velmora] { return velmora.isVelmoraSoftwareInstalled(); };
  campaign.postInstallStateNotification = [&notifications] { notifications.post(kNewSoftwareInstallNotification); };
  QBConfigDrivenNotificationDataManager::Environment noticeData{CampaignGlobalSettings(settings)};
  noticeData.updatesFolder = PathUtils::GetUpdatesFolder();
  noticeData.localized = software.localized;
  return std::make_shared<AgentCampaignServices>(
      std::make_unique<QBCampaignNotificationShowManager>(std::move(campaign),
                                                          std::make_unique<QBNewSoftwareManager>(std::move(software))),
      std::make_unique<QBConfigDrivenNotificationDataManager>(std::move(noticeData)),
      [&velmora] { return velmora.devicesInVelmoraList(); });
}

// The successor product's device manager over the library and the agent's device manager.
QBVelmoraDeviceManager::Environment velmoraEnvironment(runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
                                                       defaults::UserDefaults& userDefaults,
                                                       AgentDeviceManagerAccess& devices,
                                                       vurov::CVurov& deviceLibrary) {
  QBVelmoraDeviceManager::Environment environment;
  environment.facade = &deviceLibrary;
  auto* agentDevices = dynamic_cast<AgentDeviceManager*>(&devices);
  environment.deviceIoManager = [agentDevices] { return agentDevices ? agentDevices->manager() : nullptr; };
  environment.notifications = &notifications;
  environment.loop = &loop;
  environment.userDefaults = &userDefaults;
  environment.bundle.desktopEntryId =
      userDefaults.stringForKey("VelmoraDeviceManagerDesktopEntry").value_or("com.corvane.CorvVelmora.desktop");
  environment.bundle.machineDataDirectories = VelmoraBundleLocator::machineDataDirectoriesFromEnvironment();
  environment.publicKey = std::filesystem::path(PluginFolders::kInstalledPluginsFolder) / "public.pem";
  environment.settingsFolder = PathUtils::GetUserApplicationSupportFolder() / "CorvVelmora";
  return environment;
}

// The legacy HID path over udev and the driver host's sockets, or, when the agent runs on
// `simulatedDevices`, over the device library's own connections to them. What it reports
// goes to the agent's events (the path is made before the interface object, as one of its
// neighbours).
std::shared_ptr<AgentLegacyHidPath> makeLegacyHidPath(runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
                                                      QBSettingsManager& settings, QBDeviceInfoManager& deviceInfo,
                                                      LegacyInjections& injections,
                                                      AgentEvents& events, YMTheatre* const& theatre,
                                                      YMNotificationCenter& noticeCenter,
                                                      input::DesktopCommands& desktopCommands,
                                                      const input::QBInjectorFactory& injectors,
                                                      defaults::UserDefaults& userDefaults,
                                                      AgentGesturePreferences& gesturePreferences,
                                                      const std::filesystem::path& resources, std::uint32_t vendorId,
                                                      vurov::SimulatedHidEnvironment* simulatedDevices) {
  LegacyContext context{deviceInfo, loop};
  // The devices' on-screen notices (caps lock, battery, backlight) go to the display dispatcher.
  context.postEvent = [&theatre](YMEvent& event) {
    if (theatre) theatre->postEvent(event);
  };
  // The observer holds notices back for a while when it starts, and drops what it held.
  context.suspendNoticesFor = [&noticeCenter, &loop](double seconds) {
    noticeCenter.suspendUntilDateFlush(
        loop.now() + std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds)), true);
  };
  context.notifications = &notifications;
  context.injections = &injections;
  context.updateByHidObserver = [&events] { events.legacyDevicesChanged.post(); };
  context.maybeShowRestartRequiredNotification = [&events](std::uint32_t pid, bool driverMissing) {
    events.driverMissingChanged.post(pid, driverMissing);
  };
  context.isLegacyHalvetDevice = [](std::uint32_t pid) { return QBDaemonAPI::isLegacyHalvetDevice(pid); };
  context.combinedDravikDevicesCapsLockState = [&events] { return events.capsLockState.ask(); };
  context.combinedDravikDevicesCapsLockMenuBarIconEnabled = [&events] {
    return events.capsLockMenuBarIconEnabled.ask();
  };
  context.checkPackageUpdate = [&events](std::uint32_t pid) { events.legacyPackageUpdateWanted.post(pid); };
  context.packagePath = [&events](std::uint32_t pid) { return events.legacyPackagePath.ask(pid); };
  context.updateNameAndType = [&events](std::uint32_t pid, const std::string& address, int type,
                                        const std::string& name) {
    events.legacyNameAndTypeRead.post(pid, address, type, name);
  };
  context.updateBatteryInfo = [&events](std::uint32_t featureId, std::uint32_t pid, const std::string& address,
                                        const ::QBBatteryState& battery) {
    events.legacyBatteryRead.post(featureId, pid, address, battery);
  };
  context.deviceSettings = [&settings](std::uint32_t pid) { return settings.accessSettingsByDevicePidUnitId(pid, 0); };
  context.globalSettings = [&settings] { return settings.accessGlobalSettings(); };
  context.updateDeviceSettings = [&settings](std::uint32_t pid, const plist::Dictionary& preferences) {
    settings.updateSettingsByDevicePidUnitIdPreferences(pid, 0, preferences);
  };
  context.configureCapsLock = [&settings](YMLegacyHIDDevice& device) {
    LegacyFeatureSetup::configureCapsLock(settings, device);
  };
  context.userIdleSeconds = [] { return sessionIdleSeconds(); };
  context.loadHIDDescriptions = [file = resources / "HID Descriptions.plist"] { return loadHIDDescriptions(file); };
  // The touch surfaces' gesture devices, over the agent's gesture preferences.
  context.makeGestureDevice = [&loop, &desktopCommands, &injectors, &userDefaults,
                               &gesturePreferences](std::uint16_t feature) {
    const auto boolDefault = [&userDefaults](const std::string& key) { return userDefaults.boolForKey(key); };
    const auto integerDefault = [&userDefaults](const std::string& key) { return userDefaults.integerForKey(key); };
    const char* home = std::getenv("HOME");
    const std::filesystem::path homeFolder = home ? home : "";
    const touch::GestureDeviceEnvironment environment(
        loop, gesturePreferences.dockSync, gesturePreferences.pageSwipe, gesturePreferences.dockPreferences, boolDefault, integerDefault, homeFolder,
        touch::desktopGestureInjection(desktopCommands, injectors),
        touch::gestureLoggers(loop, homeFolder, boolDefault, integerDefault),
        touch::gestureTesters(loop, homeFolder));
    return touch::makeGestureDevice(feature, environment);
  };
  // A mouse's wheel follows the desktop's setting for this mouse (KDE keeps one per device)
  // or for mice, not its touchpads': off where no desktop keeps one.
  context.scrollingDirectionNatural = [vendorId](const YMLegacyHIDDevice& mouse) {
    const NaturalScrollSetting::InputDevice own{mouse.deviceName(), vendorId, mouse.productId()};
    return NaturalScrollSetting::desktop(NaturalScrollSetting::Device::Mouse, &own).value_or(false);
  };
  // With CORV_SIM_HID_DIR the devices are those of the folder, served by a driver host there;
  // the registry lists them from the device library's own connections to them.
  return std::make_shared<AgentLegacyHidPath>(
      std::move(context),
      simulatedDevices
          ? AgentLegacyHidPath::simulatedBackends(loop, vendorId, simulatedDevices->folder(),
                                                  simulatedDevices->backend())
          : AgentLegacyHidPath::linuxBackends(loop, vendorId, std::string(driverhost::kDriverSocketFolder)));
}

}  // namespace

namespace {

int runAgent(AgentWindowApplication& windows) {
  // The agent's user defaults, handed to every part that reads one; made before anything
  // reads a default. Its log keys are read from them from the first log line on.
  defaults::UserDefaults userDefaults(kAgentDefaultsDomain);
  xlog_program::readLogKeysFrom(userDefaults);
  connectLibraryTracesToAgentLog();
  connectPluginHostLogToAgentLog();
  // The agent's texts, loaded once before any part shows one and handed to every part that
  // does; the lookup keeps them.
  const auto agentStrings = std::make_shared<const AgentStrings>(
      AgentStrings::load(PathUtils::GetResourcesFolder(), corv::Locale::current()));
  const device_strings::Lookup texts = [agentStrings](const std::string& key) { return agentStrings->localized(key); };
  // The brand's web domains the agent's texts are branded with: it names none.
  const corv::BrandDomains brandDomains{};
  // Tests of the process shorten the device library's retry delays (1 to 100 percent).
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
  // The HID back end the agent runs on: hidraw, or with CORV_SIM_HID_DIR the simulated
  // devices of that folder. It outlasts the device library, and the legacy-device registry
  // is handed the same one.
  const vurov::EnvironmentHidBackend hidBackend = vurov::HidBackendOfEnvironment();
  // The device library's facade, handed to every part that reaches the library; shut down
  // by the termination steps, it goes after every part of this scope.
  vurov::CVurov deviceLibrary(hidBackend.backend(), retryDelayPercent);
  // The library is shut down once, whichever way this scope is left: by the termination
  // steps at the normal end, else as the scope ends after a start that failed or was
  // unwound by an error, once every part made after the facade has gone.
  DeviceLibraryShutdown deviceLibraryShutdown(deviceLibrary);
  // Termination signals are taken on the main loop, never by a handler on a random thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

  // The main loop is Qt's, so the agent's windows live on it.
  runloop::QtMainLoop loop;
  runloop::RunLoop::setMain(&loop);
  // A display that went away and came back gets the windows again.
  windows.followDisplay(loop, std::chrono::seconds(1));

  // Synthetic input: one ordered output queue for every action, and the desktop's key
  // repeat for controls that repeat their task while held.
  std::unique_ptr<input::OutputQueue> output = input::makeSystemOutputQueue();
  std::unique_ptr<SystemKeyRepeat> keyRepeat = SystemKeyRepeat::createDesktop(loop);

  std::unique_ptr<sdbus::IConnection> connection;
  try {
    connection = sdbus::createSessionBusConnection();
  } catch (const sdbus::Error& e) {
    APP_LOG(0, "cannot reach the session bus: %s", e.what());
    return 1;
  }

  // Single instance: the bus name, without queueing behind an owner.
  try {
    connection->requestName(kDaemonBusName);
  } catch (const sdbus::Error& e) {
    // Only a name that has an owner means another agent runs; a bus that went away while
    // this one asked is a failed start.
    const std::string& error = e.getName();
    if (error == "org.freedesktop.DBus.Error.FileExists" || error == "System.Error.EEXIST") {
      // On a bus other users reach, the holder may be another user's program.
      std::optional<ipc::NameOwner> owner;
      try {
        owner = ipc::ownerOfName(*connection, kDaemonBusName);
      } catch (const sdbus::Error&) {
      }
      if (owner && owner->uid != ::geteuid()) {
        APP_LOG(0, "%s is held by %s, a program of user %u, not of this user; this one exits (%s)", kDaemonBusName,
                owner->uniqueName.c_str(), static_cast<unsigned>(owner->uid), e.what());
      } else {
        APP_LOG(0, "another CorvMgrDaemon owns %s; this one exits (%s)", kDaemonBusName, e.what());
      }
      return 2;
    }
    APP_LOG(0, "cannot take the name %s on the session bus: %s; this one exits", kDaemonBusName, e.what());
    return 1;
  }

  bool terminating = false;
  std::function<void()> terminate;
  ipc::BusDriver driver(*connection, loop, [&](const std::string& why) {
    APP_LOG(0, "session bus connection lost: %s", why.c_str());
    if (terminate) loop.perform(terminate);
  });

  // The actions' desktop services: the system's, screen captures through the desktop's
  // screenshot portal on the session bus (whose connection ends after them). The actions
  // post through one injector on the output queue, as do the injector's desktop commands
  // their chords. The chords are those of the session's desktop with the user's setting
  // over them, read once at start. Their context is made below, with the microphone mute.
  ActionPlatform actionPlatform = makeSystemActionPlatform(userDefaults);
  actionPlatform.screenshots = std::make_shared<desktop::PortalScreenshots>(*connection, [&driver] { driver.rearm(); });
  QueuedActionInjector actionInjector(*output);
  ClipboardPaste clipboardPaste;
  const char* currentDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  const LinuxChords chords = LinuxChords::ofSession(
      userDefaults.object(LinuxChords::kSettingKey).value_or(plist::Value()),
      currentDesktop ? currentDesktop : "");
  LinuxDesktopCommands desktopCommands(actionInjector, chords, actionPlatform.workspace);
  // Every injector of the agent (the actions' gestures and scrolls, the gesture handlers and
  // engines, the wheel services, the touch devices, the raw wheel scroller) comes from here:
  // they share one scroll and swipe state, and turn system gesture events into the
  // desktop's own, its commands among them, posted to the agent's output queue.
  const input::QBInjectorFactory injectors(
      *output, std::make_shared<input::InjectorSharedState>([] { return runloop::Clock::now(); }),
      input::DesktopGestureTranslator::injectorMaker(desktopCommands));

  // Its own connection: the bus may have gone since the name was taken.
  std::optional<ipc::DBusNotificationCenter> notificationCenter;
  try {
    notificationCenter.emplace();
  } catch (const std::runtime_error& e) {
    APP_LOG(0, "notifications cannot be posted: %s; this one exits", e.what());
    return 1;
  }
  ipc::DBusNotificationCenter& notifications = *notificationCenter;
  // The gesture devices' preferences, this agent's own; made before the legacy HID path that
  // makes the devices and ended after it.
  AgentGesturePreferences gesturePreferences(userDefaults, notifications, desktopCommands, loop);
  // The agent's notifications leave from the connection that owns its name, in order (the
  // Darwin-style ones too: "up and running" must not overtake a later "stopped").
  // A post only re-arms the connection's watches: serving a method call inside it would
  // enter the poster's caller, which may hold its locks or walk the list it posts from.
  DeviceNotificationPoster apiNotifications(notifications, *connection, loop, [&driver] { driver.rearm(); });
  ipc::DarwinNotifyCenter darwin(apiNotifications);
  // The agent's analytics object, handed to every part that records usage; it ends after
  // all of them, with this scope.
  const std::unique_ptr<corv::QBAnalytics> analyticsObject =
      QBAgentAnalytics::makeAnalytics(loop, notifications, kBundleVersion);
  corv::QBAnalytics& analytics = *analyticsObject;

  // What the rooms report upward: made before all of them, the bus face subscribes to it.
  AgentEvents agentEvents;
  // The disk-encryption notice: told by the store of a software update, by the device
  // services of arrivals; its surroundings are filled in below.
  auto fileVault = std::make_shared<QBDeviceFileVaultManager>(texts);
  // The device manager's live device objects: where each object it makes enters and finds
  // its siblings, and what the agent (the store's device factory, the actions, the plug-in
  // host, the panel) asks which devices are live.
  const auto liveObjects = std::make_shared<LiveDeviceObjects>();
  auto storeConfiguration = QBSettingsManager::Configuration::fromEnvironment(kBundleVersion);
  // The device objects' own defaults, changes and per-unit keys, answered by the live objects.
  storeConfiguration.deviceFactory = std::make_shared<QBDeviceFactory>(liveObjects);
  storeConfiguration.setFileVaultNoticeState = [fileVault](int state) { fileVault->setState(state); };
  // Told on the main loop when the user's answer about the GNOME Shell extension changes
  // (set once the application in front is followed).
  std::function<void(bool)> foregroundExtensionAnswered;
  storeConfiguration.postDaemonNotification = [&agentEvents, &loop, &foregroundExtensionAnswered](
                                                  int type, std::uint32_t pid, std::uint32_t unitId,
                                                  std::uint32_t extendedModelId, const plist::Value& data) {
    const plist::Dictionary* dictionary = data.asDict();
    if (type == kDaemonNotificationGlobalSettingsChanged && dictionary)
      if (const plist::Value* answer = dictionary->get(kForegroundExtensionAgreedKey))
        loop.perform([&foregroundExtensionAnswered, agreed = answer->readBool().value_or(false)] {
          if (foregroundExtensionAnswered) foregroundExtensionAnswered(agreed);
        });
    agentEvents.daemonNotification.post(type, pid, unitId, extendedModelId, dictionary);
  };
  const std::string osVersion = storeConfiguration.osVersionLegacy;
  // The agent's store, handed to every part that reads or writes settings; it ends after
  // all of them, with this scope.
  QBSettingsManager settings(std::move(storeConfiguration));
  // The plug-in host's facade, handed to the agent's plug-in host and to the device
  // objects' view of it (their gestures' overlay among it); it ends after all of them (its
  // server's thread joined), with this scope. Its messages are stamped and its connections'
  // deadlines measured by the system's monotonic clock.
  PluginManager pluginManager{host_clock::MonotonicMilliseconds, loop};
  // The desktop's user notices: the update client's, the campaigns', the device notices and
  // the microphone mute's.
  desktop::FreedesktopNotifications userNotifications(*connection, "CorvMgrDaemon", [&driver] { driver.rearm(); });
  // The microphone mute of the actions (restored at launch and termination, its notice
  // switched by the settings window): its state kept in the store, its on-screen states
  // shown by the dispatcher once that is made (below).
  YMTheatre* theatreForMicrophone = nullptr;
  MicrophoneMute microphoneMute(
      microphoneMuteServices(MicrophoneMute::agentServices(loop, settings), theatreForMicrophone, userNotifications));
  // What the wheel handlers scroll through, ask about Shift and are timed by (the
  // system's up time): the device objects' implementations' and the actions'.
  const SystemWheelClock wheelClock;
  auto wheelServices = std::make_shared<DesktopWheelServices>(injectors, wheelClock);
  const ActionContext actions{actionInjector, clipboardPaste, actionPlatform, chords, microphoneMute,
                              *wheelServices, desktopCommands, injectors, texts, *liveObjects, loop};

  // What the feature implementations ask of the agent: made before the device objects it
  // is handed to and before the rooms that follow the device objects through its centre
  // of their notifications, with the analytics (made above); completed below as the
  // dispatcher and the notices come.
  // Whether the agent may post input events: the one permission its services and windows ask.
  const char* injectLog = std::getenv("CORV_INJECT_LOG");
  auto accessibility = std::make_shared<QBAccessibilityPermission>(loop, "/dev/uinput", injectLog && *injectLog);
  // They find plug-in manifests where the plug-in host does: through the host's facade,
  // which the host (made below, with the services) reads too.
  auto featureServices = std::make_shared<AgentFeatureServices>(
      loop, userDefaults, accessibility, texts, analytics, std::make_shared<PluginManagerServerQueries>(pluginManager));
  // Cross-computer control: this computer's host of the feature, made before the device
  // objects whose mice use it and ended after them.
  TravexAgentHost::Options travexOptions;
  travexOptions.hostId = settings.accessGlobalSettings().getString(kDaemonGlobalKeyHostId);
  travexOptions.secretsFile = PathUtils::GetApplicationSupportFolder() / "TravexCredentials";
  if (!PathUtils::GetApplicationSupportFolder().empty())
    travexOptions.peerStateFolder = PathUtils::GetApplicationSupportFolder() / "TravexPeerLayer";
  const std::string travexOptionsHostId = travexOptions.hostId;
  // Its peer layer and the mice's configuration changes go by the system's wall clock.
  TravexAgentHost travexHost(std::move(travexOptions), corvane::travex::SystemMilliseconds, loop, userDefaults,
                             featureServices->deviceNotifications());
  // A computer that is a host of a mouse's configuration listens from the start: the mouse's
  // other computers may connect before it is here. Otherwise the first mouse with the
  // feature brings the peer layer up.
  if (travex_stored::anyStoredTravexConfiguration(settings._build_full_file_path(kDaemonGlobalSettingsKey).parent_path()))
    travexHost.startPeerLayer();
  // What the mice's cross-computer implementations need of the agent: the distributed
  // notifications (which outlive the device objects).
  auto travexServices = std::make_shared<QBPDeviceServices>(&notifications);

  gesture::GestureEngine::SetLogLevel(
      YMApplicationDelegate::gestureLogLevel(userDefaults.integerForKey("com.corvane.trackpad.Loglevel", 0)));

  // What the device objects and the device manager tell the application: held by every
  // device object, connected to the settings interface while it is attached.
  auto deviceServices = std::make_shared<AgentDeviceServices>(fileVault);
  // Which application is in front: followed by the device objects with application
  // profiles, the gestures, the analytics and the permission windows; its source (the
  // desktop's) is set below.
  auto foreground = std::make_shared<QBForegroundApplicationDetector>();
  // What runs the tasks of the device objects' controls: the task registry of the action
  // classes, with the actions' context. The one registry of the agent: whatever looks up a
  // task's class is handed it.
  const QBActionRegistry actionRegistry = QBActionRegistry::ofRegisteredClasses();
  const RegistryTaskRunner taskRunner(actionRegistry, actions);
  // The plug-in host: the agent's side of the host's facade, and the device objects' view
  // of it, a wire of theirs; the view holds the host, so that both live as long as the last
  // device object. Its notice records go through the settings interface once that exists.
  auto pluginHost = makeAgentPluginHost(
      pluginManager, loop, apiNotifications, userDefaults, settings,
      [&agentEvents, &settings](const plist::Dictionary& entries) {
        if (!agentEvents.pluginGlobalSettingsWritten.post(entries)) settings.updateGlobalSettings(entries);
      },
      actionPlatform.clipboard, actionInjector, *featureServices, liveObjects,
      {BrowserPluginImplementationFactory::sharedInstance(), InjectionPluginImplementationFactory::sharedInstance()});
  auto devices = makeAgentDeviceManager(settings, liveObjects, keyRepeat.get(), featureServices, travexServices,
                                        deviceServices,
                                        foreground, wheelServices,
                                        std::make_shared<AgentPluginDeviceHost>(pluginManager, pluginHost),
                                        taskRunner, userDefaults, deviceLibrary);
  power::LogindSessionEvents sessionEvents;
  desktop::StatusNotifierItems panelItems(
      *connection, loop, "CorvMgrDaemon", [&driver] { driver.rearm(); }, geteuid(),
      std::make_unique<ipc::BusSenderCheck>(*connection, [&driver] { driver.rearm(); }),
      [](int level, const std::string& line) { APP_LOG(level, "[StatusNotifierItems] %s", line.c_str()); });
  YMKeysLockStatusMenu keysLockStatusMenu(panelItems, loop);
  // The legacy path outlives everything declared after `neighbours`: what it refers to comes first.
  LegacyAgentInjections legacyInjections(actionRegistry, actions);
  YMTheatre* theatreForLegacy = nullptr;
  AgentAccount account({&loop, &settings, &userDefaults, &apiNotifications, kBundleVersion,
                        QBSSOSettingsInterface::defaultSnapshotFolder(),
                        [&actionRegistry](std::int32_t taskId, const plist::Value& data) {
                          return QBSSOImportFilter::registeredImportAction(actionRegistry, taskId, data);
                        }},
                       featureServices->deviceNotifications());
  // The on-screen notices: the centre on the main loop, its windows on Qt's screens,
  // shown once the desktop's session services are on the bus.
  desktop::DesktopSessionServices desktopSession(*connection, [&driver] { driver.rearm(); });
  QtNoticeScreens noticeScreens;
  QtNoticeWindows noticeWindows(PathUtils::GetResourcesFolder() / "Notices", noticeScreens);
  YMNotificationCenter::Environment noticeEnvironment;
  noticeEnvironment.mainLoop = &loop;
  noticeEnvironment.windows = &noticeWindows;
  noticeEnvironment.desktopIsUp = [&desktopSession] { return desktopSession.desktopIsUp(); };
  noticeEnvironment.log = [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); };
  YMNotificationCenter noticeCenter(std::move(noticeEnvironment));
  // The accessibility requests of the device units, recorded in their settings.
  QBAccessibilityPermission::Services accessibilityServices;
  accessibilityServices.requestShown = [&settings](std::uint32_t pid, std::uint32_t unitId) -> std::optional<bool> {
    const auto unit = settings.accessSettingsByDevicePidUnitId(pid, unitId);
    if (!unit || !unit->contains(QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown)) return std::nullopt;
    return unit->getBool(QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown);
  };
  accessibilityServices.recordRequestShown = [&settings](std::uint32_t pid, std::uint32_t unitId) {
    settings.updateSettingsByDevicePidUnitIdPreferences(
        pid, unitId, plist::Dictionary{{QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown, true}});
  };
  // A device unit without access asks through the permissions window (made below; none
  // before it is made and after it ends).
  QBUserPermissionsWindowController* permissionsWindow = nullptr;
  accessibilityServices.requestAccessibilityIfNeeded = [&permissionsWindow] {
    if (permissionsWindow) permissionsWindow->requestAccessibilityIfNeeded();
  };
  accessibility->setServices(std::move(accessibilityServices));
  // They refer to the settings of this scope.
  const ScopeEnd accessibilityEnd([accessibility] { accessibility->setServices({}); });
  // The user's own history of update notices and firmware requests, for the delegate and
  // the update client.
  FileNotificationHistory notificationHistory;
  // A graphical session that starts names its display through the systemd user manager:
  // the windows follow it (at once where theirs went away).
  desktop::SystemdManagerDisplay sessionDisplay(
      *connection, [&driver] { driver.rearm(); },
      [&windows](const std::string& display) { windows.displayNamed(display); });
  windows.askForDisplayWith([&sessionDisplay] { sessionDisplay.readNow(); });
  struct SessionDisplayAsked {
    AgentWindowApplication& windows;
    ~SessionDisplayAsked() { windows.askForDisplayWith(nullptr); }
  } sessionDisplayAsked{windows};
  // The legacy devices' per-device values.
  QBDeviceInfoManager deviceInfo(QBDeviceInfoManager::agentFile());
  const auto notices = std::make_shared<AgentNoticeServices>(
      noticeCenter, notificationHistory, accessibility,
      [&keysLockStatusMenu] { keysLockStatusMenu.setCapsLock(false); });
  travexHost.setShowStatusItem([notices](bool show) { notices->setShowTravexStatusItem(show); });
  // The update client runs the installed updater; a system without it answers each request with its failure.
  const std::string updaterPath = userDefaults.stringForKey("CorvMgrUpdaterPath")
                                      .value_or(Corvane::KDeviceMgr::KUpdater::KPurvekSession::kInstalledUpdaterPath);
  // The update notices: they go to the desktop while its service is there (below).
  auto updateNotices = std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>();
  std::shared_ptr<SoftwareUpdateClient> updates;
  if (::access(updaterPath.c_str(), X_OK) == 0) {
    Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr::Services updateServices;
    updateServices.loop = &loop;
    updateServices.notifications = &notifications;
    updateServices.updaterPath = updaterPath;
    updateServices.notificationHistory = &notificationHistory;
    updates = std::make_shared<AgentUpdateClient>(updateServices, updateNotices, texts);
  } else {
    APP_LOG(1, "no updater is installed at %s: every update request fails", updaterPath.c_str());
    updates = std::make_shared<UnavailableUpdateClient>(notifications);
  }
  // The departure exclusion flags the successor's device manager sets are the agent's
  // defaults' (made before the analytics object, so they outlive it).
  analytics.setUserDefaults(&userDefaults);
  const auto agentAnalytics = std::make_shared<QBAgentAnalytics>(analytics, *foreground, *featureServices);

  bluetooth::BluezPairedDevices pairedBluetooth;

#ifdef CORV_VENDOR_ID
  constexpr std::uint16_t kMakerVendorId = CORV_VENDOR_ID;
#else
  constexpr std::uint16_t kMakerVendorId = 0x2B89;
#endif
  const std::filesystem::path resourcesFolder = PathUtils::GetResourcesFolder();
  agentAnalytics->setBluetoothReportMaker([&loop, &settings, &pairedBluetooth](corv::QBAnalytics& a) {
    return makeAgentBluetoothReport(loop, settings, pairedBluetooth, kMakerVendorId, kBundleVersion, a);
  });
  const auto legacyHidPath = makeLegacyHidPath(loop, notifications, settings, deviceInfo, legacyInjections,
                                               agentEvents, theatreForLegacy, noticeCenter, desktopCommands,
                                               injectors, userDefaults, gesturePreferences, resourcesFolder,
                                               kMakerVendorId,
                                               hidBackend.simulated());
  // The new-software campaigns; their download and install requests reach the update client
  // through the agent's events.
  // The successor product's devices: the device manager's delegate from its first device on.
  std::shared_ptr<AgentCampaignServices> campaignServices;
  auto velmoraSettings = velmoraEnvironment(loop, notifications, userDefaults, *devices, deviceLibrary);
  velmoraSettings.installedStateChanged = [&agentEvents, &campaignServices](bool installed) {
    if (campaignServices) campaignServices->campaignManager().velmoraInstallStateChangedNotification(installed);
    agentEvents.successorInstallStateChanged.post(installed);
  };
  QBVelmoraCrossSupportedDevicesManager crossSupportedDevices(velmoraSettings.settingsFolder);
  QBVelmoraDeviceManager velmoraDevices(std::move(velmoraSettings));
  velmoraDevices.setupCrossSupportDeviceManager(&crossSupportedDevices);
  // The device manager outlives the successor's: it asks nothing of it once this scope ends.
  struct VelmoraDelegate {
    AgentDeviceManager* devices;
    ~VelmoraDelegate() {
      if (devices) devices->setVelmoraDeviceManager(nullptr);
    }
  } velmoraDelegate{dynamic_cast<AgentDeviceManager*>(devices.get())};
  if (velmoraDelegate.devices) velmoraDelegate.devices->setVelmoraDeviceManager(&velmoraDevices);
  campaignServices = makeAgentCampaignServices(loop, settings, texts, userNotifications, notifications, *devices,
                                               velmoraDevices, agentEvents, brandDomains);
  const Neighbours neighbours{
      .updates = updates,
      .plugins = pluginHost,
      .analytics = agentAnalytics,
      .account = account.backend(),
      .legacyHid = legacyHidPath,
      .notices = notices,
      .campaigns = campaignServices,
      .actions = std::make_shared<AgentActionServices>(microphoneMute, actionRegistry),
      .crossComputer = std::shared_ptr<agent::CrossComputer>(&travexHost, [](agent::CrossComputer*) {})};

  QBDaemonAPI::Context apiContext(loop, apiNotifications, settings, userDefaults, *devices, agentEvents, neighbours);
  apiContext.bundleVersion = kBundleVersion;
  apiContext.homeFolder = homeFolder();
  apiContext.applicationSupportFolder = PathUtils::GetApplicationSupportFolder();
  apiContext.logsFolder = PathUtils::GetLogsFolder();
  apiContext.desktopFolder = PathUtils::GetDesktopFolder();
  apiContext.resourcesFolder = resourcesFolder;
  apiContext.osVersionLegacy = osVersion;
  apiContext.pairedBluetooth = &pairedBluetooth;
  apiContext.makerVendorId = kMakerVendorId;
  QBDaemonAPI api(apiContext);  // subscribes to the events, attaches the device manager
  auto libraryLog = std::make_unique<LibraryDeviceLog>(deviceLibrary);

  DaemonAccessServer server(api, *connection, geteuid(),
                            std::make_unique<ipc::BusSenderCheck>(*connection, [&driver] { driver.rearm(); }),
                            [&driver] { driver.rearm(); });
  api.setServerInstaller([&] {
    try {
      server.install();
      driver.rearm();
      return true;
    } catch (const sdbus::Error& e) {
      APP_LOG(0, "Daemon [installServer] %s", e.what());
      return false;
    }
  });

  // The update client's notices go to the desktop while the service is there.
  updateNotices->SetNotificationCenter(&userNotifications);
  const ScopeEnd updateNoticeCenterEnd([&updateNotices] { updateNotices->SetNotificationCenter(nullptr); });
  // The cross-computer clipboard on the agent's one clipboard: another computer's copy is
  // offered there, this computer's copy announced to the computer the pointer moves to.
  power::LogindSystemPower clipboardPower;
  tp::TravexPasteboardSessionManager::Services clipboardServices;
  clipboardServices.clipboard = actionPlatform.clipboard;
  clipboardServices.loop = &loop;
  clipboardServices.sendPacket = [&travexHost](const std::string& hostId, std::vector<std::uint8_t> packet) {
    return travexHost.sendGlobalPacket(hostId, packet);
  };
  clipboardServices.notifications = &userNotifications;
  clipboardServices.localized = texts;
  clipboardServices.power = &clipboardPower;
  // The clipboard's tick runs while another computer is connected (or a transfer runs).
  clipboardServices.peersConnected = [&travexHost] { return travexHost.hasConnectedPeers(); };
  clipboardServices.pasteReceived = [&analytics](const std::string& type, std::uint64_t size,
                                                 const std::string& transfer) {
    analytics.pasteboardDataReceivedOfTypeSizeTransfer(type, size, plist::Value(transfer));
  };
  // The paste windows follow the session: a name taken already asks in the file-replace
  // window, a long transfer is listed in the paste-progress window.
  TravexPasteSessionViews pasteSessionViews;
  pasteSessionViews.observe(clipboardServices);
  tp::TravexPasteboardSessionManager pasteboardManager(std::move(clipboardServices));
  pasteboardManager.setHostId(travexOptionsHostId);
  pasteboardManager.setHostName(desktop::computerName());
  struct PasteSessionOfManager {
    TravexPasteSessionViews& views;
    ~PasteSessionOfManager() { views.attach(nullptr); }
  } pasteSessionOfManager{pasteSessionViews};
  pasteSessionViews.attach(&pasteboardManager);
  QBFileReplaceWindowController::Environment fileReplaceEnvironment;
  fileReplaceEnvironment.localized = texts;
  const auto fileReplaceWindow = QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(
      pasteSessionViews, std::move(fileReplaceEnvironment), brandDomains);
  const auto pasteProgressWindow =
      QBPasteTransferProgressWindowController::newPasteTransferProgressWindowControllerWithSource(pasteSessionViews);
  struct ClipboardOfTravex {
    TravexAgentHost& host;
    ~ClipboardOfTravex() { host.setClipboard(nullptr); }
  } clipboardOfTravex{travexHost};
  travexHost.setClipboard(&pasteboardManager);

  QBDeviceFileVaultManager::Environment fileVaultEnvironment;
  fileVaultEnvironment.notifications = &userNotifications;
  fileVaultEnvironment.loop = &loop;
  fileVaultEnvironment.openURL = openWithDesktop;
  fileVaultEnvironment.analytics = [analytics = neighbours.analytics](const std::string& action, const std::string& url,
                                                                      std::uint64_t pid, std::uint64_t unitId) {
    analytics->fileVaultNotificationDisplayedUrlForProductUnitId(action, url, pid, unitId);
  };
  fileVaultEnvironment.supportHost = userDefaults.stringForKey("SupportHost").value_or(fileVaultEnvironment.supportHost);
  // The store tells the manager of a software update (setFileVaultNoticeState above); the
  // manager keeps its reminder in the store's global settings.
  fileVault->init(std::move(fileVaultEnvironment), settings);
  const ScopeEnd fileVaultEnd([&fileVault] { fileVault->deInit(); });

  // The application in front, for the device objects' application profiles, through the
  // session's own mechanism.
  // On GNOME Shell the suite's extension tells it, enabled only once the user agreed (the
  // answer may come while the agent runs: the source is made anew with it); on KDE Plasma a
  // KWin script the agent loads calls back on its bus name.
  // Each source names the windows' applications through the agent's one reading of the
  // installed desktop entries, which outlives every source made here.
  desktop::ApplicationIdentity applicationIdentity;
  const desktop::SessionEnvironment foregroundSession = desktop::SessionEnvironment::fromEnvironment();
  const auto followForeground = [&](bool extensionAgreed) {
    std::string description;
    const desktop::SessionBus bus{
        *connection, [&driver] { driver.rearm(); }, extensionAgreed,
        [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); }, kDaemonBusName,
        std::filesystem::path(CorvaneAdditions::userApplicationSupportPathFor("corvane").value_or(std::string()))};
    auto source = desktop::makeForegroundSource(foregroundSession, applicationIdentity, &description, &bus);
    APP_LOG(2, "the application in front: %s", description.c_str());
    foreground->setSource(std::make_shared<DesktopForegroundApplicationSource>(std::move(source), loop));
  };
  bool foregroundExtensionAgreed = settings.accessGlobalSettings().getBool(kForegroundExtensionAgreedKey);
  followForeground(foregroundExtensionAgreed);
  const ScopeEnd foregroundEnd([&foreground] {
    foreground->stop();
    foreground->setSource(nullptr);
  });
  foregroundExtensionAnswered = [&](bool agreed) {
    if (agreed == foregroundExtensionAgreed || foregroundSession.kind() != desktop::SessionKind::GnomeWayland) return;
    foregroundExtensionAgreed = agreed;
    APP_LOG(2, "the user %s GNOME Shell's foreground window extension", agreed ? "allowed" : "did not allow");
    followForeground(agreed);
  };

  YMApplicationDelegate::Context delegateContext(neighbours);
  delegateContext.loop = &loop;
  delegateContext.notifications = &apiNotifications;
  delegateContext.settings = &settings;
  delegateContext.userDefaults = &userDefaults;
  delegateContext.devices = devices.get();
  delegateContext.sessionEvents = &sessionEvents;
  delegateContext.userNotifications = &userNotifications;
  delegateContext.launchSettingsWindow = [launcher = actionPlatform.launcher](const std::vector<std::string>& arguments) {
    return launchSettingsWindowWithArguments(*launcher, "Application", arguments);
  };
  delegateContext.bundleVersion = kBundleVersion;
  delegateContext.userId = getuid();
  // An administrator is named in the member list of the administrators' group.
  delegateContext.isAdministrator = [&userDefaults] {
    return mac_helpers::isMacSystemCurrentUserAdmin(
        userDefaults.stringForKey("AdministratorsGroup").value_or(mac_helpers::kDefaultAdministratorsGroup));
  };
  delegateContext.switchLibraryLogging = [](bool on) { vurov::EnableLogging(on); };
  delegateContext.announceLogTags = [&notifications] { vurov::notifyLogTags(notifications); };
  delegateContext.includeLogTags = [](const ipc::Notification& n) { vurov::processIncludeLogTagsOSX(n); };
  delegateContext.logSettingsFolder = defaults::UserDefaults::defaultFolder();
  delegateContext.announceUpAndRunning = [&darwin] {
    darwin.post(kDarwinNotificationUpAndRunning);
    sd_notify(0, "READY=1");
  };
  delegateContext.shutDownDeviceLibrary = [&libraryLog, &deviceLibraryShutdown] {
    libraryLog.reset();
    deviceLibraryShutdown.run();
  };
  delegateContext.releaseHeldInput = [&output] { output->releaseAll(); };
  delegateContext.announceWillSleep = [&features = *featureServices] { features.postWillSleep(); };
  delegateContext.terminateApplication = [&] {
    if (terminate) loop.perform(terminate);
  };
  YMApplicationDelegate delegate(delegateContext, api);
  account.attach(agentEvents, *devices, delegate, neighbours.plugins.get());
  // The account front stops reaching the server and the delegate before they go.
  struct AccountDetach {
    AgentAccount& account;
    ~AccountDetach() { account.detach(); }
  } accountDetach{account};

  // The on-screen display dispatcher, its notices shown by the notice centre; the feature
  // implementations' and the microphone's notices and on-screen states go through it.
  YMTheatre theatre(noticeCenter, keysLockStatusMenu, texts);
  // The usage counters the collectors gather between two sends, kept for the services below.
  corv::QBAnalyticEventCache usageCache(corv::QBAnalyticEventCache::agentFile());
  // Both the services and the microphone mute refer to the dispatcher and the notices of
  // this scope.
  const ScopeEnd featureServicesEnd([&featureServices] { featureServices->detach(); });
  featureServices->attach(theatre, userNotifications,
                          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&delegate)));
  featureServices->setUsageCache(&usageCache);
  featureServices->setLegacyCapsLock([legacy = std::weak_ptr<AgentLegacyHidPath>(legacyHidPath)] {
    const auto path = legacy.lock();
    return path && path->capsLockOn();
  });
  theatreForLegacy = &theatre;
  const ScopeEnd theatreForLegacyEnd([&theatreForLegacy] { theatreForLegacy = nullptr; });
  theatreForMicrophone = &theatre;
  const ScopeEnd theatreForMicrophoneEnd([&theatreForMicrophone] { theatreForMicrophone = nullptr; });
  // The screens from the X server, or on Wayland from the compositor's outputs through Qt.
  featureServices->setScreens(pointing::sessionScreens());
  featureServices->setLeftHandedSetting(LeftHandedSetting::createDesktop(loop));
  // The permissions window: the grants the agent lacks, explained and walked through.
  hid::HidrawBackend permissionNodes;
  desktop::SpawnLauncher helpPageLauncher;
  QBUserPermissionsWindowController::Environment permissionsEnvironment;
  permissionsEnvironment.loop = &loop;
  permissionsEnvironment.isAccessibilityApproved = [accessibility] { return accessibility->isAccessibilityApproved(); };
  permissionsEnvironment.inputMonitoringState = [&permissionNodes] {
    return inputMonitoringStateOfDevices(permissionNodes.enumerate(), static_cast<std::uint16_t>(CORV_VENDOR_ID));
  };
  permissionsEnvironment.isInstallerRunning = [featureServices] { return featureServices->isInstallerRunning(); };
  permissionsEnvironment.loginItemsSwitchedOff = [] { return autostartEntrySwitchedOff(userAutostartFolder()); };
  permissionsEnvironment.accessibilityBlocked = [accessibility] { return accessibility->accessibilityBlocked(); };
  permissionsEnvironment.handleAccessibilityGrant = [accessibility] { accessibility->handleAccessibilityGrant(); };
  permissionsEnvironment.userDefaults = &userDefaults;
  permissionsEnvironment.launcher = &helpPageLauncher;
  permissionsEnvironment.notifications = &apiNotifications;
  permissionsEnvironment.observeApplications = [foreground](std::function<void(const std::string&, std::uint32_t)> changed) {
    foreground->start();
    return foreground->addApplicationObserver(
        [changed = std::move(changed)](const ForegroundApplication& application) {
          changed(application.bundleIdentifier, application.processIdentifier);
        });
  };
  permissionsEnvironment.countryCode = [] {
    const std::string locale = corv::Locale::current().identifier();
    const auto underscore = locale.find('_');
    return underscore == std::string::npos ? std::string() : locale.substr(underscore + 1);
  };
  permissionsEnvironment.localized = [texts, &brandDomains](const std::string& english) {
    const std::string found = texts(english);
    return found.empty() ? std::string() : Branded::brandedString(found, corv::Locale::current(), brandDomains);
  };
  permissionsEnvironment.picturesFolder = (PathUtils::GetResourcesFolder() / "Permissions").string();
  permissionsEnvironment.helpPages = QBUserPermissionsWindowController::helpPagesFromUserDefaults(userDefaults);
  QBUserPermissionsWindowController permissions(std::move(permissionsEnvironment), brandDomains);
  permissionsWindow = &permissions;
  notices->setPermissions(&permissions);
  const ScopeEnd permissionsEnd([&notices, &permissionsWindow] {
    notices->setPermissions(nullptr);
    permissionsWindow = nullptr;
  });
  // The cross-computer status item in the panel, with its menu.
  const TravexHelp::SupportHosts supportHosts{
      userDefaults.stringForKey("SupportHost").value_or(TravexHelp::SupportHosts{}.host),
      userDefaults.stringForKey("SupportHostJapan").value_or(TravexHelp::SupportHosts{}.japanHost)};
  QBUITravexStatusItem::Environment statusItemEnvironment;
  statusItemEnvironment.statusItems = &panelItems;
  statusItemEnvironment.localized = [texts, &brandDomains](const std::string& key) {
    const std::string found = texts(key);
    return found.empty() ? std::string() : Branded::brandedString(found, corv::Locale::current(), brandDomains);
  };
  statusItemEnvironment.cordedDeviceExists = [liveObjects](std::uint32_t modelId, std::uint32_t unitId) {
    return liveObjects->withModelIdUnitIdOnBusType(modelId, unitId, kQBBusUSB) != nullptr;
  };
  statusItemEnvironment.travexEnabledFromStatusItem = [&analytics](bool enabled, std::uint32_t modelId,
                                                                   std::uint32_t extendedModelId) {
    analytics.travexEnabledFromStatusItemForProductExtended(enabled, modelId, extendedModelId);
  };
  statusItemEnvironment.postDaemonNotification = [deviceServices](int type, std::uint32_t modelId,
                                                                  std::uint32_t unitId, std::uint32_t extendedModelId,
                                                                  const plist::Dictionary& data) {
    deviceServices->postDaemonNotificationPidUnitIdExtendedModelIdData(type, modelId, unitId, extendedModelId, data);
  };
  statusItemEnvironment.launchSettingsWindow = [launcher = actionPlatform.launcher](
                                                    const std::vector<std::string>& arguments) {
    launchSettingsWindowWithArguments(*launcher, "QBUITravexStatusItem", arguments);
  };
  statusItemEnvironment.openTravexHelp = [&helpPageLauncher, supportHosts](std::uint32_t modelId,
                                                                          std::uint32_t extendedModelId) {
    TravexHelp::openTravexHelpForDeviceExtended(helpPageLauncher, modelId, extendedModelId, supportHosts);
  };
  statusItemEnvironment.iconThemePath = (PathUtils::GetResourcesFolder() / "StatusItem").string();
  statusItemEnvironment.log = [](const std::string& line) { APP_LOG(3, "%s", line.c_str()); };
  AgentTravexStatusItem travexStatusItem(std::move(statusItemEnvironment), featureServices->deviceNotifications());
  notices->setTravexStatusItem(&travexStatusItem.item());
  const ScopeEnd travexStatusItemEnd([&notices] {
    notices->setTravexStatusItem(nullptr);
  });
  // Illustrator's cleanup, which the plug-in host asks for while Illustrator's plug-in is in front.
  pluginManager.SetIllustratorCollector(std::make_shared<AdobeIllustratorGarbageCollector>(
      loop, userDefaults, std::make_shared<desktop::SpawnLauncher>(), AdobeIllustratorGarbageCollector::kDataFolder));

  terminate = [&] {
    if (terminating) return;
    terminating = true;
    sd_notify(0, "STOPPING=1");
    // The termination steps wait for the device library to shut down, which waits for the
    // devices it still talks to: they run as a pass of their own, which gives the loop back
    // wherever they wait for the library, so the bus and the signals are served until the
    // loop stops.
    DeviceSetupPasses::of(&delegate, "the agent's termination", loop).requestPass([&] {
      delegate.applicationWillTerminate();
      output->releaseAll();
      loop.stop();
    });
  };

  runloop::SourceRef signalSource;
  if (signalFd >= 0) {
    signalSource = loop.addFd(signalFd, runloop::kReadable, [&](unsigned) {
      signalfd_siginfo info{};
      while (read(signalFd, &info, sizeof info) == sizeof info)
        APP_LOG(2, "received %s: stopping", strsignal(int(info.ssi_signo)));
      terminate();
    });
  }

  loop.perform([&] { delegate.applicationDidFinishLaunching(); });
  // A bus lost while the agent was still starting up (its failure handler found no
  // `terminate` yet) ends the agent once it has launched, as a loss later does.
  if (driver.failed()) loop.perform(terminate);
  loop.run();

  if (signalSource) signalSource->cancel();
  if (signalFd >= 0) close(signalFd);
  // What the parts of this scope installed ends with each part (the ScopeEnd after it).
  return 0;
}

}  // namespace

int runAgentApplication(int argc, char** argv) {
  // The termination signals are blocked before Qt starts threads of its own (the X
  // connection's reader), which would otherwise take them and end the agent unasked.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  AgentWindowApplication windows(argc, argv);
  // The named arguments Qt left: "--log_directory=<folder>" names the folder the log
  // configuration is read from.
  try {
    corvane::CommandLineParser::Instance().ProcessCommandLine(argc, argv);
  } catch (const corvane::CommandLineParser::parse_error& e) {
    APP_LOG(1, "%s: the arguments from there on are ignored", e.what());
  }
  int status = 1;
  try {
    status = runAgent(windows);
  } catch (const sdbus::Error& e) {
    // A connection the agent still sets up fails when the session bus has gone meanwhile.
    APP_LOG(0, "the session bus went away while the agent started: %s; this one exits", e.what());
  }
  // Threads that ended on their own (a tunnel released on its own queue) exit before the
  // libraries they used clean up at exit.
  if (const size_t letGo = runloop::self_ended_threads::joinAll(std::chrono::seconds(10)))
    APP_LOG(0, "%zu threads were still ending when the agent stopped; it exits without them", letGo);
  return status;
}

}  // namespace agent
