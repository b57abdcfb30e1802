#pragma once
// The successor settings product's devices: the list of devices it handles (its signed
// "Excluded_Devices.json" less those its cross-supported map leaves here), which library
// devices stay with this product, records of the successor's devices for the settings
// window, and the hand-over and take-back of devices when the successor's list changes
// ("Excluded_Devices Updated", "USER_CHOICE_DEVICE_MIGRATION"). The agent's device manager
// asks it, as its delegate, on every arrival, removal and connection.
//
// Used on the main loop. While the successor's bundle is not found after a list change,
// it is sought again once a second, ten times at most, on run-loop timers.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Platform/security/SignatureCheck.h"
#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"
#include "Mac/Daemon/campaigns/VelmoraBundleLocator.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/QBVelmoraDeviceManagerProtocol.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

class QBDeviceIoManager;

inline constexpr const char* kVelmoraDevicesUpdatedNotification = "Excluded_Devices Updated";
inline constexpr const char* kVelmoraDevicesMigrationNotification = "USER_CHOICE_DEVICE_MIGRATION";
inline constexpr const char* kVelmoraDevicesDroppedNotification = "Excluded_Devices Dropped";

class QBVelmoraDeviceManager : public QBVelmoraDeviceManagerProtocol {
 public:
  using DevicePtr = std::shared_ptr<vurov::IDevice>;

  struct Environment {
    // The library's facade, which outlives the manager; required.
    vurov::CVurov* facade = nullptr;
    // The agent's device manager, once it exists.
    std::function<QBDeviceIoManager*()> deviceIoManager;
    ipc::NotificationCenter* notifications = nullptr;  // observed and posted on `loop`
    runloop::RunLoop* loop = nullptr;
    defaults::UserDefaults* userDefaults = nullptr;    // the departure flags
    VelmoraBundleLocator bundle;
    // "public.pem" of the machine-wide plug-ins folder, and who must own it.
    std::filesystem::path publicKey;
    signature_check::KeyTrust keyTrust;
    // The successor's settings folder ($XDG_DATA_HOME/CorvVelmora).
    std::filesystem::path settingsFolder;
    // "VelmoraSoftwareInstalledStateNotification": whether the successor is installed
    // after a re-read; called from the loop after the devices were moved.
    std::function<void(bool installed)> installedStateChanged;
    runloop::Duration bundleRetryDelay = std::chrono::seconds(1);
    int bundleAsks = 10;
    std::chrono::milliseconds disconnectedDeviceWait{500};
  };

  // Reads the list once (empty: no cross-supported manager yet) and observes the
  // successor's notifications. An environment without a facade is refused
  // (std::invalid_argument).
  explicit QBVelmoraDeviceManager(Environment environment);
  ~QBVelmoraDeviceManager() override;
  QBVelmoraDeviceManager(const QBVelmoraDeviceManager&) = delete;
  QBVelmoraDeviceManager& operator=(const QBVelmoraDeviceManager&) = delete;

  void setupCrossSupportDeviceManager(QBVelmoraCrossSupportedDevicesManager* manager);

  bool isDeviceInVelmoraList(const DevicePtr& device) override;
  // The agent's device objects of the library devices that stay with this product.
  std::vector<QBDravikDevice::Pointer> devices();
  // Device-information records (as the settings window reads them) of the successor's devices.
  plist::Array devicesInVelmoraList();
  void onDeviceArrivalHandler(const DevicePtr& device);
  void onDeviceRemovalHandler(const DevicePtr& device);
  bool isVelmoraSoftwareInstalled() const;
  void velmoraRescanDevicesFileNotification();
  void velmoraDevicesMigrationNotification();

  // The library devices whose id the list does not name (all when there is no list).
  std::vector<DevicePtr> devicesInBrivel(const std::vector<DevicePtr>& devices) const;
  bool foundDeviceInVelmoraList(const DevicePtr& device) const;
  std::vector<std::string> readVelmoraDevicesListFile(bool fromNotification);
  bool isVelmoraSharedFilePresent() const;
  // The list file's bytes, read once, when its signature verifies under a trusted key.
  std::optional<std::string> signedListText() const;
  bool isVelmoraSoftwareNewFeature() const;
  bool isVelmoraPermissionsGranted() const;
  void devicesHandlerArrive(const std::vector<std::string>& ids, bool arrive);
  void setAnalyticsKeyWithValueForDevice(bool value, const DevicePtr& device);
  void resetVurov();

  const std::optional<std::vector<std::string>>& velmoraDevices() const { return velmoraDevices_; }
  bool isRescanPending() const { return retry_ && retry_->active(); }

 private:
  void setupPathToVelmoraDeviceListFile();
  // The list change: once the bundle was sought (now or after the retries).
  void rescan(bool postsDropped);
  void askForBundle();
  void finishRescan();
  std::optional<plist::Dictionary> successorJson(const char* name) const;

  Environment environment_;
  QBVelmoraCrossSupportedDevicesManager* crossSupportDeviceManager_ = nullptr;
  std::optional<std::vector<std::string>> velmoraDevices_ = std::vector<std::string>{};
  std::string fullPathToVelmoraDevicesListFile_;
  std::string fullPathToVelmoraDevicesListHashFile_;
  std::vector<ipc::ObserverId> observers_;
  runloop::SourceRef retry_;
  int asks_ = 0;
  bool postsDropped_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
