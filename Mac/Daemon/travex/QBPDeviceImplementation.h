#pragma once
// The agent's cross-computer implementation of one mouse (pseudo feature id 0x6537): it
// binds the device object and its host-change, device-type, hosts-information and
// crypto-identifier features to the cross-computer facade through its adapter
// (TravexDeviceMac), keeps the mouse's configuration and discovery state in the device
// settings, posts every change to the settings window, carries out the settings window's
// commands ("travexCommand"), keeps the status item informed, shows the host-added and
// USB-charging notices, lists the keyboards on this computer in the configuration,
// switches the mouse away (its linked keyboard with it) and places the pointer of a mouse
// that arrives.
//
// Everything runs on the agent's main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"
#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/TravexDeviceSink.h"
#include "Platform/runloop/RunLoop.h"

class FeatureDeviceServices;
class QBDravikDevice;
class QBSettingsManager;
class TravexDeviceMac;
namespace corvane::travex {
class Travex;
class TravexKeyboardLink;
}

class QBPDeviceImplementation : public QBCachedFeatureImplementation, public TravexDeviceSink {
 public:
  static constexpr int kFeatureID = 0x6537;
  static constexpr const char* kClassName = "QBPDeviceImplementation";
  // The time a mouse told to switch has to leave before it counts as still here.
  static constexpr runloop::Duration kDeviceSwitchTimeout = std::chrono::milliseconds(250);
  // How long the host-added notice stays.
  static constexpr runloop::Duration kHostAddedNoticeTime = std::chrono::seconds(15);

  // Status-item states.
  enum TravexState : unsigned {
    kTravexStateNone = 0,
    kTravexStateEnabledActive = 1,
    kTravexStateEnabledInactive = 2,
    kTravexStateDisabled = 3,
    kTravexStateConnectionIssue = 4,
  };
  // Commands of the settings window.
  enum TravexCommand : unsigned {
    kTravexCommandNone = 0,
    kTravexCommandStartDiscovery = 1,
    kTravexCommandStopDiscovery = 2,
    kTravexCommandNothing = 3,
    kTravexCommandReportConnections = 4,
    kTravexCommandDisconnectAll = 5,
    kTravexCommandSynchronizeSettings = 6,
  };

  // Made only with the services of the agent's composition (its maker() is handed to the
  // device objects), whose distributed notifications it follows from its making on.
  static constexpr bool kMadeOnlyByAHandedMaker = true;
  // `services` are not null (std::invalid_argument).
  QBPDeviceImplementation(QBDravikDevice& device, std::shared_ptr<QBPDeviceServices> services);
  ~QBPDeviceImplementation() override;

  // The device objects' maker of the cross-computer implementations
  // (DeviceObjectExtras::implementationMakers, under kFeatureID): each made with `services`.
  static DeviceObjectExtras::ImplementationMaker maker(std::shared_ptr<QBPDeviceServices> services);

  static bool isFeatureSupportedForDravikDevice(QBDravikDevice& device);
  // The administrator turned the feature off on this machine: the machine-wide general
  // settings of `settings`, the store of the device objects.
  static bool disableTravexForAdmin(const QBSettingsManager& settings);
  static int liveInstances();

  // ---- the device object's life cycle ----
  int featureID() const override { return kFeatureID; }
  const char* className() const override { return kClassName; }
  void postInit() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existingSettings) override;

  // ---- the adapter's calls (its sink) ----
  void OnAutoDiscoveryStarted(const corvane::travex::DeviceInfo* device) override;
  void OnAutoDiscoveryUpdateHowManyHostsTotalHosts(const corvane::travex::DeviceInfo* device, int found, int total) override;
  void OnAutoDiscoveryStoppedTimedOutHowManyHostsTotalHosts(const corvane::travex::DeviceInfo* device, bool timedOut,
                                                            int found, int total) override;
  void onHostConnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) override;
  void onHostDisconnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) override;
  void onHostAddedIDHostName(const std::string& hostId, const std::string& hostName) override;
  corvane::travex::TravexDeviceConfiguration currentTravexDeviceConfiguration() override;
  void onConfigurationChanged(const corvane::travex::TravexDeviceConfiguration* configuration) override;
  corvane::travex::DeviceInfo deviceInfo() const override;
  std::uint32_t currentHostIndex() const override;
  std::uint32_t pairedHostIndex() const override;
  std::string readCryptoIdentifier() const override;
  bool deviceHasHidActivity() override;
  void onPointerMovementY(int x, int y) override;
  void onHostSwitchMagnetChangeDestinEnable(int origin, int destination, bool enable) override;
  bool switchDeviceToHost(int hostIndex) override;
  bool switchKeyboardDeviceToHost(int hostIndex);
  bool switchKeyboardDeviceToHostKeyboardHostIndex(const corvane::travex::DeviceInfo* keyboard, int keyboardHostIndex) override;
  void setMousePointer(double x, double y) override;

  // ---- the host-switch timer ----
  void setupSwitchDeviceTimer();
  void killSwitchDeviceTimer();
  void onDeviceSwitchTimerFired();

  // Made with this object; it joins the facade in postInit.
  TravexDeviceMac* travexDevice() const { return travexDevice_.get(); }
  // Made at the first connection; null before.
  const std::shared_ptr<corvane::travex::TravexKeyboardLink>& travexKeyboardLink() const { return travexKeyboardLink_; }
  bool settingsSyncRequired() const { return settingsSyncRequired_; }
  const std::optional<plist::Dictionary>& storedTravexSettings() const { return currentTravexSettings_; }
  // The device object's settings' discovery state ("" when none is stored).
  std::string discoveryState() const;

  // Whether two configuration dictionaries hold the same bridges, host by host.
  static bool TravexDeviceConfigurationBridgesMatch(const plist::Dictionary& a, const plist::Dictionary& b);

 private:
  QBDravikDevice& device() const { return device_; }
  // The facade for every call that names the adapter: once the adapter has joined it
  // (postInit) until it leaves it; null before, after and while the feature is inactive.
  // Other devices' connections are told from this object's making on, before it joins.
  corvane::travex::Travex* joinedTravex() const { return travexJoined_ ? travex_.get() : nullptr; }
  QBPDeviceServices& services() const { return *services_; }
  // Follows the settings-interface server's device notification on the services'
  // distributed notifications, where they give some.
  void followDistributedNotifications();
  std::string hostId() const;
  std::string busTypeAsString() const;
  std::optional<plist::Dictionary> currentTravexSettings() const;
  bool wasTravexAlreadySetup() const;
  void updateDeviceSettingsWithCurrentTravexSettings();
  void updateTravexStatusItem();
  void updateMouseOriginationTracking();
  bool updateTravexKeyboardsCurrentHost(corvane::travex::TravexDeviceConfiguration& configuration,
                                        std::uint32_t hostIndex);
  bool removeTravexKeyboardCurrentHostKeyboardPidKeyboardUnitId(corvane::travex::TravexDeviceConfiguration& configuration,
                                                                std::uint32_t hostIndex, std::uint32_t pid,
                                                                std::uint32_t unitId);
  void onDiscoveryStateChangedWithHowManyHostsWithTotalHosts(const std::string& state, int found, int total);
  void onDravikDeviceConnected(QBDravikDevice* object, const plist::Dictionary& userInfo);
  void onDravikDeviceRemoved(QBDravikDevice* object, const plist::Dictionary& userInfo);
  void onDaemonNotification(const plist::Dictionary& userInfo);
  void rememberUSBChargingTravexDisabledNotificationAlreadyPresentedEvent(bool presented);
  void showHostAddedNotice(const std::string& hostName);
  // The keyboard link over the stored configuration, with the adapter subscribed to it.
  void createTravexKeyboardLink();

  // Posts one of the status item's notifications with this object and `reporting` as the
  // reporting objects.
  void postStatusItemUpdate(QBDravikDevice& reporting, std::optional<unsigned> state,
                            const std::string& disconnectedHostName);
  void postDeviceNotification(int type, const plist::Dictionary& data);
  void storeDeviceSettings(const plist::Dictionary& settings);
  int hostChangeCurrentHost() const;
  int hostChangeNumberOfHosts() const;

  QBDravikDevice& device_;
  std::shared_ptr<QBPDeviceServices> services_;
  std::shared_ptr<corvane::travex::Travex> travex_;
  // Made with this object, let go of only by its destruction: never null for a call that
  // names it.
  std::unique_ptr<TravexDeviceMac> travexDevice_;
  bool travexJoined_ = false;
  std::shared_ptr<corvane::travex::TravexKeyboardLink> travexKeyboardLink_;
  std::optional<plist::Dictionary> currentTravexSettings_;
  std::optional<runloop::TimePoint> lastTravexIn_;
  runloop::SourceRef deviceSwitchTimer_;
  bool deviceSwitchTimerFired_ = false;
  bool settingsSyncRequired_ = false;
  // The notification centre calls handlers it copied before an observer was removed: they
  // reach this object only while it lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The device object's centre: observed for connections and removals, posted to.
  DeviceNotificationCenter& deviceNotifications_;
  std::vector<DeviceNotificationCenter::ObserverId> observers_;
  std::shared_ptr<void> daemonNotificationObserver_;
};
