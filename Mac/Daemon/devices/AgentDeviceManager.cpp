#include "Mac/Daemon/devices/AgentDeviceManager.h"

#include "Mac/Daemon/devices/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"

// One device object as the application sees it.
class AgentDeviceManager::View : public agent::AgentDeviceManagerAccess::DeviceObject {
 public:
  explicit View(QBDravikDevice::Pointer object) : object_(std::move(object)) {}
  const QBDravikDevice::Pointer& object() const { return object_; }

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
  // The pointer-speed, battery and name implementations are not in this layer yet.
  std::optional<std::uint16_t> convertedSpeed(std::int32_t) const override { return std::nullopt; }
  std::optional<Battery> lastReadBattery() const override { return std::nullopt; }
  std::optional<TypeAndName> typeAndName() const override { return std::nullopt; }

  plist::Array profilesList() const override { return object_->profilesList(); }
  bool addProfileWithNameWithBundleIdWithAppPath(const std::string& name, const std::string& bundleId,
                                                 const std::string& appPath) override {
    return object_->addProfileWithNameWithBundleIdWithAppPath(name, bundleId, appPath);
  }
  bool removeProfileWithAppPath(const std::string& appPath) override { return object_->removeProfileWithAppPath(appPath); }
  plist::Dictionary getDeviceSettingsForAppPathForSettingsGroup(const std::string& appPath,
                                                                const std::string& group) override {
    return object_->getDeviceSettingsForAppPathForSettingsGroup(appPath, group).value_or(plist::Dictionary());
  }
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& settings, const std::string& appPath,
                                                      const std::string& group) override {
    object_->updateDeviceSettingsForAppPathForSettingsGroup(settings, appPath, group);
  }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return object_->currentDeviceSettings(); }
  void setupDevicePidDictContext(const plist::Dictionary& global, const plist::Dictionary& settings,
                                 std::int32_t context) override {
    object_->setupDevicePidDictContext(global, settings, context);
  }
  bool capsLockState() const override { return object_->capsLockState(); }
  bool isCapsLockMenuBarIconEnabled() const override { return object_->isCapsLockMenuBarIconEnabled(); }
  std::shared_ptr<vurov::IDevice> internalDevicePtr() const override { return object_->internalDevicePtr(); }

 private:
  QBDravikDevice::Pointer object_;
};

// The device objects' calls to the application, forwarded to its device events.
class AgentDeviceManager::Services : public QBDeviceAgentServices {
 public:
  Services(AgentDeviceManager& owner, agent::AgentDeviceEvents& events) : owner_(owner), events_(events) {}

  void addDevice(QBDravikDevice& device) override { events_.addDevice(view(device)); }
  void removeDevice(QBDravikDevice& device) override {
    events_.removeDevice(view(device));
    owner_.views_.erase(&device);
  }
  void updateConnectionStateConn(QBDravikDevice& device, int connected) override {
    events_.updateConnectionStateConn(view(device), connected != 0);
  }
  void updateDeviceCapabilitiesAddRemove(QBDravikDevice& device, std::uint64_t add, std::uint64_t remove) override {
    events_.updateDeviceCapabilitiesAddRemove(view(device), add, remove);
  }
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t pid, std::uint32_t modelId,
                                                                                std::uint32_t extendedModelId,
                                                                                std::uint32_t unitId,
                                                                                const std::string& serial) override {
    events_.updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(pid, modelId, extendedModelId,
                                                                                     unitId, serial);
  }
  void processReceiver(const plist::Dictionary& receiver) override { events_.processReceiver(receiver); }
  void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool missing) override {
    events_.maybeShowRestartRequiredNotificationDriverMissing(pid, missing);
  }
  void postDaemonNotificationPidUnitIdExtendedModelIdData(int type, std::uint32_t modelId, std::uint32_t unitId,
                                                          std::uint32_t extendedModelId,
                                                          const plist::Dictionary& data) override {
    events_.postDaemonNotification(type, modelId, unitId, extendedModelId, &data);
  }
  void postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(int type, std::uint32_t modelId,
                                                                    std::uint32_t unitId, std::uint32_t extendedModelId,
                                                                    bool support) override {
    const plist::Dictionary data{{"velmoraSupport", support}};
    events_.postDaemonNotification(type, modelId, unitId, extendedModelId, &data);
  }
  void checkIfUserIsVerified() override { events_.checkIfUserIsVerified(); }

 private:
  agent::AgentDeviceEvents::DeviceObject& view(QBDravikDevice& device) {
    return *owner_.viewOf(device.shared_from_this());
  }
  AgentDeviceManager& owner_;
  agent::AgentDeviceEvents& events_;
};

AgentDeviceManager::AgentDeviceManager(QBDeviceIoManager::Configuration configuration)
    : configuration_(std::move(configuration)) {}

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
  services_ = std::make_shared<Services>(*this, events);
  QBDeviceAgentServices::install(services_);
  manager_ = QBDeviceIoManager::create(configuration_);
  for (auto pid : filteredPids_) manager_->filterOutPid(pid);
  for (const auto& object : manager_->devices(configuration_.facade->devices())) events.addDevice(*viewOf(object));
}

void AgentDeviceManager::detach() {
  if (!manager_) return;
  for (const auto& object : QBDravikDevice::allInstances()) object->onDeviceRemoved();
  manager_.reset();
  views_.clear();
  QBDeviceAgentServices::install(nullptr);
  services_.reset();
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

std::vector<AgentDeviceManager::DeviceRef> AgentDeviceManager::devices() const {
  std::vector<DeviceRef> all;
  if (!manager_) return all;
  for (const auto& object : manager_->deviceObjects())
    all.push_back(const_cast<AgentDeviceManager*>(this)->viewOf(object));
  return all;
}

AgentDeviceManager::DeviceRef AgentDeviceManager::dravikDeviceFromModelIdUnitId(std::uint32_t modelId,
                                                                              std::uint32_t unitId) {
  return viewOf(QBDravikDevice::dravikDeviceFromModelIdUnitId(modelId, unitId));
}

AgentDeviceManager::DeviceRef AgentDeviceManager::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(
    std::uint32_t modelId, std::uint32_t unitId, std::int32_t busType, bool noTempObject) {
  return viewOf(QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(modelId, unitId, busType, noTempObject));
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

void AgentDeviceManager::fileVaultSetState(int state) { QBDeviceFileVaultManager::sharedManager().setState(state); }

void AgentDeviceManager::fileVaultDeInit() { QBDeviceFileVaultManager::sharedManager().deInit(); }

void AgentDeviceManager::fileVaultShowUserNotificationForDevice(DeviceObject& device) {
  if (auto* view = dynamic_cast<View*>(&device); view && view->object())
    QBDeviceFileVaultManager::sharedManager().showUserNotificationForDevice(*view->object());
}
