#pragma once
// One legacy device served by the filter driver: its classification from the registry
// entry and the HID description, its identity and matching dictionary, the discovery of
// its Vextor 2.0 protocol through the driver, its feature tasks and named HID tasks, its
// control table, and the driver's button, wheel and Fn-key records turned into actions.
// Models (LegacyModels.h) derive from it. Main loop only; the device's lock is never held
// while a task runs.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/legacy/YMHIDDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyControlTable.h"
#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "CorvBrivelDriver/layouts/DriverRecords.h"
#include "Platform/hid/DeviceInfo.h"
#include "Platform/plist/Value.h"

class YMHIDNub;
class QBEventServiceClient;
class LegacyFeatureTask;
class LegacyHIDTask;

class YMLegacyHIDDevice : public YMHIDDevice {
 public:
  enum Vextor200State { kVxrOff = 0, kVxrDiscovering = 1, kVxrSupported = 2, kVxrNotSupported = 3 };

  explicit YMLegacyHIDDevice(const LegacyContext& context);
  ~YMLegacyHIDDevice() override;
  YMLegacyHIDDevice(const YMLegacyHIDDevice&) = delete;
  YMLegacyHIDDevice& operator=(const YMLegacyHIDDevice&) = delete;

  const LegacyContext& context() const { return context_; }

  // -- identity and classification
  uint64_t instanceID() const { return instanceID_; }
  YMHIDNub* nub() const { return nub_; }
  void setNub(YMHIDNub* nub);
  void forgetNub() { nub_ = nullptr; }
  uint8_t deviceIndex() const { return deviceIndex_; }
  void setDeviceIndex(uint8_t index) { deviceIndex_ = index; }
  void setDescription(std::optional<plist::Dictionary> description) { description_ = std::move(description); }
  const std::optional<plist::Dictionary>& description() const { return description_; }
  void setCollections(std::vector<hid::UsagePair> collections) { collections_ = std::move(collections); }
  void setProductID(uint32_t productId) { productID_ = productId; }
  uint32_t productId() const override;
  uint32_t locationID() const;
  std::string transport() const;
  bool isBluetooth() const;
  bool isTavrin() const;
  std::string deviceName() const;
  std::string deviceAddress() const;
  uint32_t deviceSubclass() const;
  uint32_t hidBatteryPercentLevel() const;
  QBEventServiceClient* eventService() const;
  bool isKnownAndSupported() const;
  bool isMouse();
  bool isKeyboard();
  bool isPresenter() const;
  bool isTrackball() const;
  bool isNumpad() const;
  bool isPointing() { return isMouse() || isPresenter() || isTrackball(); }
  std::optional<plist::Dictionary> matchingDictionary() const;
  bool isEqualToDevice(const plist::Dictionary& matching) const;
  bool isEqualToDeviceIgnoringLocationID(const plist::Dictionary& matching) const;
  const plist::Value* propertyForKey(const std::string& key) const;
  void setPropertyForKey(const plist::Value& value, const std::string& key);
  void hasChanged();
  std::optional<plist::Dictionary> currentSettings() const;

  // Description keys.
  std::optional<std::string> deviceIdentifier() const;
  std::optional<std::string> deviceFamily() const;
  std::optional<std::string> minimumSystemVersion() const;
  std::optional<std::string> maximumSystemVersion() const;
  int64_t buttonCount() const;
  double wheelResolution() const;
  bool isMacLayout() const;
  bool hasFnKeyMode() const;
  double resolution() const { return 800.0; }

  // -- Vextor 2.0 protocol
  void enableVextor200Support(bool enable);
  bool isEnableVextor200() const;
  bool isReadyVextor200() const;
  bool isSupportedVextor200() const;
  int vextor200State() const;
  size_t numofSupportedFeatures() const;
  void queryForFeature(uint16_t featureId);
  void sendVextor20Feature(uint16_t featureId, uint8_t functionId, std::span<const uint8_t> payload = {});
  bool vxr200AddFeatureChecked(uint16_t featureId);
  void vxr200AddFeature(uint16_t featureId) override { vxr200AddFeatureChecked(featureId); }
  bool vxr200RemoveFeature(uint16_t featureId);
  QBVxr200Feature* vxr200GetFeature(uint16_t featureId) override;
  LegacyFeatureTask* featureTask(uint16_t featureId);
  void vxr200OnFeatureQuery(std::span<const uint8_t> payload);
  void vxr200OnFeatureEvent(std::span<const uint8_t> payload);

  // -- HID tasks and controls
  bool hidAddTask(const std::string& name) override;
  bool hidRemoveTask(const std::string& name);
  QBHIDTask* hidGetTask(const std::string& name) override;
  void setMissedEventNotification(unsigned bits);
  void clrMissedEventNotification(unsigned bits) override;
  unsigned getMissedEventNotification() const override;
  void requestStates(int what) override;
  QBGestureDevice* gestureDevice() override;
  QBSpecialKeyMseButtons& controlTable() { return controls_; }
  bool loadCtrlIdTable();
  bool storeCtrlIdTable();
  bool addCtrlId(int32_t index, uint32_t ctrlId, uint32_t taskId, uint32_t flags);
  std::optional<QBControlIdEntry> getCtrlIdInfo(uint32_t ctrlId) const { return controls_.getCtrlIdInfo(ctrlId); }
  std::vector<QBControlIdEntry> getListOfCtrlIds() const { return controls_.getSupportedCtrlIds(); }
  bool dispatchCtrlId(uint32_t ctrlId, uint32_t status, uint64_t timestamp);

  // -- configuration and driver events
  // The feature ids the generic setup configures (models override).
  virtual std::vector<uint16_t> vextorFeatures() const { return {0x0005}; }
  virtual void setupDevice(const plist::Dictionary& global, const plist::Dictionary& device);
  void onDriverEvent(const driverclient::Record& record);
  virtual void handleMouseButtonEventIsPressed(uint32_t button, bool pressed);

  // The table's view of this device (product id, address, control tasks).
  LegacyHIDDevice& controlTableOwner() { return tableOwner_; }

 protected:
  void genericSetup(const plist::Dictionary& global, const plist::Dictionary& device);

 private:
  class TableOwner : public LegacyHIDDevice {
   public:
    explicit TableOwner(YMLegacyHIDDevice& device) : device_(device) {}
    std::uint32_t productID() const override { return device_.productId(); }
    std::string deviceAddress() const override { return device_.deviceAddress(); }
    QBHIDCtrlTask* hidGetTask(const std::string& name) override;
    YMLegacyHIDDevice& device() { return device_; }

   private:
    YMLegacyHIDDevice& device_;
  };

  const plist::Value* descriptionValue(const char* key) const;
  const plist::Value* innerDescriptionValue(const char* key) const;
  bool hasUsage(uint32_t page, uint32_t usage) const;
  bool compareMatching(const plist::Dictionary& matching, bool withLocation) const;
  void runFeatureWhileAgain(LegacyFeatureTask& task, const driverclient::FeatureReport* event,
                            const driverclient::FeatureQuery* query);

  const LegacyContext& context_;
  uint64_t instanceID_;
  YMHIDNub* nub_ = nullptr;
  uint8_t deviceIndex_ = 0;
  uint32_t productID_ = 0;
  uint32_t locationID_ = 0;
  std::optional<plist::Dictionary> description_;
  std::vector<hid::UsagePair> collections_;
  int8_t isMouse_ = 0;
  int8_t isKeyboard_ = 0;
  plist::Dictionary properties_;
  QBSpecialKeyMseButtons controls_;
  TableOwner tableOwner_;
  std::map<std::string, std::unique_ptr<LegacyHIDTask>> hidTasks_;
  int vextor200State_ = kVxrOff;
  std::map<std::string, std::unique_ptr<LegacyFeatureTask>> features_;
  unsigned missedEvents_ = 0;
  uint32_t lastButtonState_ = 0;
  mutable std::recursive_mutex lock_;
};
