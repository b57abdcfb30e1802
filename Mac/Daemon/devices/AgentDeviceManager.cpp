#include "Mac/Daemon/devices/AgentDeviceManager.h"

#include <stdexcept>

#include "Mac/Common/DeviceInfo/QBBatteryLevelMapping.h"
#include "Mac/Common/DeviceInfo/QBDeviceInfo.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Daemon/features/1004/QB1004FeatureImplementation.h"
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QB1000FeatureImplementation.h"

namespace {

template <class Implementation>
Implementation* implementationOf(const QBDravikDevice& object) {
  return dynamic_cast<Implementation*>(object.getFeatureImplementationForFeatureID(Implementation::kFeatureID));
}

// Every battery report of a device's 0x1000 or 0x1004 implementation, told on.
class BatteryRelay : public QB1000EventsProtocol, public QB1004EventsProtocol {
 public:
  explicit BatteryRelay(std::function<void()> changed) : changed_(std::move(changed)) {}
  void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short, short, short) override { changed_(); }
  void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned, int, int, int) override { changed_(); }

 private:
  std::function<void()> changed_;
};

}  // namespace

// One device object as the application sees it.
class AgentDeviceManager::View : public agent::AgentDeviceManagerAccess::DeviceObject {
 public:
  explicit View(QBDravikDevice::Pointer object) : object_(std::move(object)) {}
  ~View() override { stopBatteryRelay(); }
  const QBDravikDevice::Pointer& object() const { return object_; }

  // Tells `changed` every battery report of the object, until stopped.
  void relayBatteryReports(std::function<void()> changed) {
    stopBatteryRelay();
    relay_ = std::make_shared<BatteryRelay>(std::move(changed));
    if (auto* battery = implementationOf<QB1000FeatureImplementation>(*object_)) battery->addFeature1000EventsListener(relay_);
    if (auto* battery = implementationOf<QB1004FeatureImplementation>(*object_)) battery->addFeature1004EventsListener(relay_);
  }
  void stopBatteryRelay() {
    if (!relay_) return;
    if (auto* battery = implementationOf<QB1000FeatureImplementation>(*object_))
      battery->removeFeature1000EventsListener(relay_);
    if (auto* battery = implementationOf<QB1004FeatureImplementation>(*object_))
      battery->removeFeature1004EventsListener(relay_);
    relay_.reset();
  }

  std::uint32_t modelId() const override { return object_->modelId(); }
  std::uint32_t productId() const override { return object_->productId(); }
  std::uint32_t unitId() const override { return object_->unitId(); }
  std::uint32_t extendedModelId() const override { return object_->extendedModelId(); }
  std::int32_t busType() const override { return object_->busType(); }
  std::string devicePath() const override { return object_->devicePath(); }
  bool isConnected() const override { return object_->isConnected(); }
  std::string deviceName() const override { return object_->deviceName(); }
  std::string deviceSerialNumber() const override { return object_->deviceSerialNumber(); }
  std::string fwVersionString() const override { return object_->fwVersionString(); }
  bool isVelmorSupport() const override { return object_->isVelmorSupport(); }
  std::string busTypeStringAnalytics() const override { return object_->busTypeStringAnalytics(); }
  std::int32_t currentHostIndex() const override { return object_->currentHostIndex(); }
  std::int32_t pairedHostIndex() const override { return object_->pairedHostIndex(); }
  bool hasFeatureImplementation(std::uint16_t featureId) const override {
    return object_->featureWasObtained(featureId);
  }
  // Motion scaling first, else the sensor resolution; none without either.
  std::optional<std::uint16_t> convertedSpeed(std::int32_t speed) const override {
    for (int featureId : {0x2205, 0x2201})
      if (auto* conversion = dynamic_cast<QBPointerSpeedConversion*>(object_->getFeatureImplementationForFeatureID(featureId)))
        return conversion->convertedSpeed(speed);
    return std::nullopt;
  }
  // The last reading of 0x1000 (its level mapped from the percentage), else of 0x1004.
  std::optional<Battery> lastReadBattery() const override {
    if (auto* battery = implementationOf<QB1000FeatureImplementation>(*object_)) {
      const int levels = battery->getLastReadNumberLevels();
      const int percent = battery->getLastReadBatteryLevel();
      const std::uint32_t level = QBBatteryLevelMapping::mappingPercentToLevel(QBBatteryLevelMapping::Feature::k1000,
                                                                              std::uint32_t(levels), percent);
      return Battery{std::uint32_t(levels), level,
                     std::uint32_t(percent), battery->getLastReadChargingStatus()};
    }
    if (auto* battery = implementationOf<QB1004FeatureImplementation>(*object_))
      return Battery{std::uint32_t(battery->getLastReadNumberLevels()), std::uint32_t(battery->getLastReadBatteryState()),
                     std::uint32_t(battery->getLastReadBatteryLevel()), battery->getLastReadChargingStatus()};
    return std::nullopt;
  }
  std::optional<TypeAndName> typeAndName() const override {
    auto* names = implementationOf<QB0005FeatureImplementation>(*object_);
    if (!names) return std::nullopt;
    return TypeAndName{names->getDeviceType(), names->getDeviceName()};
  }

  plist::Array profilesList() const override { return object_->profilesList(); }
  bool addProfileWithNameWithBundleIdWithAppPath(const std::string& name, const std::string& bundleId,
                                                 const std::string& appPath) override {
    return object_->addProfileWithNameWithBundleIdWithAppPath(name, bundleId, appPath);
  }
  bool removeProfileWithAppPath(const std::string& appPath) override { return object_->removeProfileWithAppPath(appPath); }
  void restorePluginAssignmentsToDefault(const std::string& pluginGuid, const std::string& appPath) override {
    object_->updateProfileSettingsForPluginWithAppPath(pluginGuid, appPath);
    object_->registerNativePlugins();
  }
  plist::Dictionary getDeviceSettingsForAppPathForSettingsGroup(const std::string& appPath,
                                                                const std::string& group) override {
    return object_->getDeviceSettingsForAppPathForSettingsGroup(appPath, group).value_or(plist::Dictionary());
  }
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& settings, const std::string& appPath,
                                                      const std::string& group) override {
    object_->updateDeviceSettingsForAppPathForSettingsGroup(settings, appPath, group);
  }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return object_->currentDeviceSettings(); }
  plist::Dictionary applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
      const plist::Dictionary& preferences, const std::string& appPath, const std::string& group,
      const plist::Dictionary& stored) const override {
    return object_->applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(preferences, appPath,
                                                                                              group, stored);
  }
  plist::Dictionary purifyProfileSettings(const plist::Dictionary& settings) const override {
    return object_->purifyProfileSettings(settings);
  }
  void preventUniqueProfileNames() override { object_->preventUniqueProfileNames(); }
  void setupDevicePidDictContext(const plist::Dictionary& global, const plist::Dictionary& settings,
                                 std::int32_t context) override {
    object_->setupDevicePidDictContext(global, settings, context);
  }
  void runAsPass(std::function<void()> work) override {
    if (object_->isTemporary()) {
      work();  // no device behind it to wait for
      return;
    }
    object_->runAsPass(std::move(work));
  }
  bool capsLockState() const override { return object_->capsLockState(); }
  bool isCapsLockMenuBarIconEnabled() const override { return object_->isCapsLockMenuBarIconEnabled(); }
  std::shared_ptr<vurov::IDevice> internalDevicePtr() const override { return object_->internalDevicePtr(); }

 private:
  QBDravikDevice::Pointer object_;
  std::shared_ptr<BatteryRelay> relay_;
};

AgentDeviceManager::AgentDeviceManager(QBDeviceIoManager::Configuration configuration,
                                       std::shared_ptr<AgentDeviceServices> services)
    : configuration_(std::move(configuration)), services_(std::move(services)) {
  if (!services_ || &configuration_.objectWiring.agentServices() != services_.get())
    throw std::invalid_argument("the device manager connects the agent services its device objects are wired to");
}

AgentDeviceManager::~AgentDeviceManager() { detach(); }

AgentDeviceManager::DeviceRef AgentDeviceManager::viewOf(const QBDravikDevice::Pointer& object) {
  if (!object) return nullptr;
  if (object->isTemporary()) return std::make_shared<View>(object);
  auto& view = views_[object.get()];
  if (!view) view = std::make_shared<View>(object);
  return view;
}

void AgentDeviceManager::attach(agent::AgentDeviceEvents& events) {
  if (manager_) return;
  services_->connect(*this, events);
  manager_ = QBDeviceIoManager::create(configuration_);
  for (auto pid : filteredPids_) manager_->filterOutPid(pid);
  manager_->setDelegate(velmora_);
  // The devices the successor product handles get no object.
  auto list = configuration_.facade->devices();
  if (velmora_) std::erase_if(list, [this](const auto& device) { return velmora_->isDeviceInVelmoraList(device); });
  for (const auto& object : manager_->devices(list)) announce(object, events);
}

void AgentDeviceManager::announce(const QBDravikDevice::Pointer& object, agent::AgentDeviceEvents& events) {
  auto view = viewOf(object);
  if (!view) return;
  if (!object->isTemporary()) {
    std::weak_ptr<DeviceObject> weak = view;
    static_cast<View&>(*view).relayBatteryReports([weak, &events] {
      if (auto known = weak.lock()) events.batteryChanged(*known);
    });
  }
  events.addDevice(*view);
}

void AgentDeviceManager::detach() {
  if (!manager_) return;
  manager_->cancelArrivals();
  for (const auto& object : configuration_.objectWiring.liveObjects().all()) object->onDeviceRemoved();
  manager_.reset();
  views_.clear();
  services_->disconnect();
}

void AgentDeviceManager::forget(QBDravikDevice& object) {
  auto known = views_.find(&object);
  if (known == views_.end()) return;
  known->second->stopBatteryRelay();
  views_.erase(known);
}

void AgentDeviceManager::filterOutPid(std::uint32_t pid) {
  filteredPids_.push_back(pid);
  if (manager_) manager_->filterOutPid(pid);
}

std::map<std::uint32_t, std::string> AgentDeviceManager::halvetDevicesMap() const {
  return manager_ ? manager_->halvetDevicesMap() : std::map<std::uint32_t, std::string>();
}
std::map<std::uint32_t, std::string> AgentDeviceManager::newNonBrivelDevicesMap() const {
  return manager_ ? manager_->newNonBrivelDevicesMap() : std::map<std::uint32_t, std::string>();
}
void AgentDeviceManager::readAmbrelFile() {
  if (manager_) manager_->readAmbrelFile();
}
void AgentDeviceManager::refreshHalvetDevices() {
  if (manager_) manager_->refreshHalvetDevices();
}
void AgentDeviceManager::readNewNonBrivelFile() {
  if (manager_) manager_->readNewNonBrivelFile();
}
void AgentDeviceManager::refreshNewNonBrivelDevices() {
  if (manager_) manager_->refreshNewNonBrivelDevices();
}
void AgentDeviceManager::setActive(bool active) {
  if (manager_) manager_->setActive(active);
}
void AgentDeviceManager::suspendVurovRunloopEvents() {
  if (manager_) manager_->suspendVurovRunloopEvents();
}
void AgentDeviceManager::resumeVurovRunloopEvents() {
  if (manager_) manager_->resumeVurovRunloopEvents();
}
void AgentDeviceManager::stopVurovRunloopEvents() {
  if (manager_) manager_->stopVurovRunloopEvents();
}

std::vector<AgentDeviceManager::DeviceRef> AgentDeviceManager::devices() const {
  std::vector<DeviceRef> all;
  if (!manager_) return all;
  for (const auto& object : manager_->deviceObjects())
    all.push_back(const_cast<AgentDeviceManager*>(this)->viewOf(object));
  return all;
}

bool AgentDeviceManager::servesModelId(std::uint32_t modelId) const {
  if (QBDeviceIoManager::isKnownModelId(modelId)) return true;
  return !configuration_.objectWiring.liveObjects()
              .matching([modelId](QBDravikDevice& object) { return object.modelId() == modelId; })
              .empty();
}

AgentDeviceManager::DeviceRef AgentDeviceManager::dravikDeviceFromModelIdUnitId(std::uint32_t modelId,
                                                                              std::uint32_t unitId) {
  return viewOf(QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(modelId, unitId, 0, false,
                                                                                  configuration_.objectWiring));
}

AgentDeviceManager::DeviceRef AgentDeviceManager::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(
    std::uint32_t modelId, std::uint32_t unitId, std::int32_t busType, bool noTempObject) {
  return viewOf(QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(modelId, unitId, busType, noTempObject,
                                                                                  configuration_.objectWiring));
}

std::vector<std::uint64_t> AgentDeviceManager::allDeviceIDs() const {
  std::vector<std::uint64_t> ids;
  for (const auto& device : configuration_.facade->devices()) ids.push_back(DeviceUtils::getDeviceId(device));
  return ids;
}

std::vector<AgentDeviceManager::LibraryDevice> AgentDeviceManager::allDevices() const {
  std::vector<LibraryDevice> all;
  for (const auto& device : configuration_.facade->devices()) {
    std::string version;
    if (!DeviceUtils::getFirmwareVersion(device, version)) continue;
    const auto bus = library_device::busType(device);
    all.push_back({DeviceUtils::getDeviceId(device), version,
                   bus == vurov::BusType::Bluetooth ? DeviceUtils::getDevicebusType(device) : static_cast<int>(bus)});
  }
  return all;
}

void AgentDeviceManager::fileVaultSetState(int state) { services_->fileVaultNotice().setState(state); }

void AgentDeviceManager::fileVaultDeInit() { services_->fileVaultNotice().deInit(); }

void AgentDeviceManager::fileVaultShowUserNotificationForDevice(DeviceObject& device) {
  if (auto* view = dynamic_cast<View*>(&device); view && view->object())
    services_->fileVaultNotice().showUserNotificationForDevice(*view->object());
}
