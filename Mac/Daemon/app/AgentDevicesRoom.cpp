#include "Mac/Daemon/app/AgentDevicesRoom.h"

#include <cstdlib>
#include <filesystem>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/actions/LegacyAgentInjections.h"
#include "Mac/Daemon/app/AgentActionsRoom.h"
#include "Mac/Daemon/app/AgentAnalyticsRoom.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentCrossComputerRoom.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/AgentFeatureClasses.h"
#include "Mac/Daemon/app/AgentGesturePreferences.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentPluginsRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/app/OpenWithDesktop.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Mac/Daemon/app/YMApplicationDelegate.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDDescriptions.h"
#include "Mac/Daemon/devices/legacy/SessionIdleTime.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/gestures/BuiltInGestureHandlers.h"
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"
#include "Platform/desktop/NaturalScrollSetting.h"

namespace agent {

namespace {

// The agent device manager the application runs with: the device layer's, over the
// device library. Its device objects read and write `settings` (the agent's store, which
// outlives the manager), run their tasks through `taskRunner` (the task registry's with
// the actions' context, which outlives the manager), hand their
// implementations `featureServices`, their mice's cross-computer implementations
// `travexServices`, and their special-keys implementations are made with the runner, the
// gesture handlers' maker and the desktop's key repeat (`keyRepeat`, which outlives the
// manager). The objects and the
// manager tell the application through `deviceServices`; the objects with application
// profiles follow `foreground`; their wheel handlers scroll through `wheelServices`; they
// and their implementations ask `pluginHost` for plug-ins. Each object enters
// `liveObjects`, the manager's, where the objects find their siblings. The objects make
// their implementations from `featureClasses` and their gesture handlers from
// `gestureHandlers` (both outlive the manager). Which devices it
// supports the agent's `userDefaults` decide. It reaches the library through
// `deviceLibrary`, which outlives it.
std::unique_ptr<AgentDeviceManager> makeAgentDeviceManager(
    QBSettingsManager& settings, std::shared_ptr<LiveDeviceObjects> liveObjects, SystemKeyRepeat* keyRepeat,
    std::shared_ptr<QBFeatureServices> featureServices, std::shared_ptr<QBPDeviceServices> travexServices,
    std::shared_ptr<AgentDeviceServices> deviceServices, std::shared_ptr<QBForegroundApplicationDetector> foreground,
    std::shared_ptr<WheelServices> wheelServices, std::shared_ptr<QBPluginHost> pluginHost,
    const DeviceTaskRunner& taskRunner, const QBFeatureImplementationFactory& featureClasses,
    const QBGestureHandlerFactory& gestureHandlers, defaults::UserDefaults& userDefaults,
    vurov::CVurov& deviceLibrary) {
  auto configuration = QBDeviceIoManager::Configuration::fromEnvironment(
      DeviceObjectWiring(settings, std::move(featureServices), deviceServices, std::move(foreground),
                         std::move(wheelServices), std::move(pluginHost), std::move(liveObjects), taskRunner,
                         featureClasses, gestureHandlers),
      userDefaults);
  configuration.facade = &deviceLibrary;
  configuration.objectWiring.implementationMakers[QBPDeviceImplementation::kFeatureID] =
      QBPDeviceImplementation::maker(std::move(travexServices));
  configuration.objectWiring.implementationMakers[QB1B04FeatureImplementation::kFeatureID] =
      QB1B04FeatureImplementation::maker(
          {taskRunner, DivertedControlGestureHandlers::maker(gestureHandlers), keyRepeat});
  return std::make_unique<AgentDeviceManager>(std::move(configuration), std::move(deviceServices));
}

// The legacy HID path over udev and the driver host's sockets, or, when the agent runs on
// `simulatedDevices`, over the device library's own connections to them. What it reports
// goes to the agent's events (the path is made before the interface object, as one of its
// neighbours).
std::shared_ptr<AgentLegacyHidPath> makeLegacyHidPath(
    runloop::RunLoop& loop, ipc::NotificationCenter& notifications, QBSettingsManager& settings,
    QBDeviceInfoManager& deviceInfo, LegacyInjections& injections, AgentEvents& events, YMTheatre& theatre,
    YMNotificationCenter& noticeCenter, input::DesktopCommands& desktopCommands,
    const input::QBInjectorFactory& injectors, defaults::UserDefaults& userDefaults,
    AgentGesturePreferences& gesturePreferences, const std::filesystem::path& resources, std::uint32_t vendorId,
    vurov::SimulatedHidEnvironment* simulatedDevices) {
  LegacyContext context{deviceInfo, loop};
  // The devices' on-screen notices (caps lock, battery, backlight) go to the display dispatcher.
  context.postEvent = [&theatre](YMEvent& event) { theatre.postEvent(event); };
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
        loop, gesturePreferences.dockSync, gesturePreferences.pageSwipe, gesturePreferences.dockPreferences,
        boolDefault, integerDefault, homeFolder, touch::desktopGestureInjection(desktopCommands, injectors),
        touch::gestureLoggers(loop, homeFolder, boolDefault, integerDefault), touch::gestureTesters(loop, homeFolder));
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


// The device manager, made once the gesture engines log at the level of the agent's defaults.
std::unique_ptr<AgentDeviceManager> devicesOf(const AgentDevicesRoom::Rooms& rooms,
                                              const QBFeatureImplementationFactory& featureClasses,
                                              const QBGestureHandlerFactory& gestureHandlers) {
  AgentCore& core = rooms.core;
  gesture::GestureEngine::SetLogLevel(
      YMApplicationDelegate::gestureLogLevel(core.userDefaults.integerForKey("com.corvane.trackpad.Loglevel", 0)));
  AgentServicesRoom& services = rooms.services;
  return makeAgentDeviceManager(core.settings, core.liveObjects, rooms.input.keyRepeat.get(), services.featureServices,
                                rooms.crossComputer.travexServices, services.deviceServices, services.foreground,
                                rooms.actions.wheelServices, rooms.plugins.deviceHost, rooms.actions.taskRunner,
                                featureClasses, gestureHandlers, core.userDefaults, core.deviceLibrary);
}

}  // namespace

AgentDevicesRoom::AgentDevicesRoom(const Rooms& rooms)
    : featureClasses{agentFeatureClasses()},
      gestureHandlers(builtInGestureHandlers()),
      devices(devicesOf(rooms, featureClasses, gestureHandlers)),
      deviceInfo(QBDeviceInfoManager::agentFile()),
      legacyHidPath(makeLegacyHidPath(
          rooms.core.loop, rooms.core.notifications, rooms.core.settings, deviceInfo, rooms.actions.legacyInjections,
          rooms.core.events, rooms.onScreen.theatre, rooms.onScreen.noticeCenter, rooms.input.desktopCommands,
          rooms.input.injectors, rooms.core.userDefaults, rooms.input.gesturePreferences,
          PathUtils::GetResourcesFolder(), AgentCore::kMakerVendorId, rooms.core.hidBackend.simulated())),
      core_(rooms.core) {
  // The store tells the disk-encryption notice of a software update; the notice keeps its
  // reminder in the store's global settings.
  QBDeviceFileVaultManager::Environment fileVaultEnvironment;
  fileVaultEnvironment.notifications = &core_.userNotifications;
  fileVaultEnvironment.loop = &core_.loop;
  fileVaultEnvironment.openURL = openWithDesktop;
  fileVaultEnvironment.analytics = [analytics = rooms.analytics.agentAnalytics](
                                       const std::string& action, const std::string& url, std::uint64_t pid,
                                       std::uint64_t unitId) {
    analytics->fileVaultNotificationDisplayedUrlForProductUnitId(action, url, pid, unitId);
  };
  fileVaultEnvironment.supportHost =
      core_.userDefaults.stringForKey("SupportHost").value_or(fileVaultEnvironment.supportHost);
  core_.fileVault->init(std::move(fileVaultEnvironment), core_.settings);
}

AgentDevicesRoom::~AgentDevicesRoom() { core_.fileVault->deInit(); }

}  // namespace agent
