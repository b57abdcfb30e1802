/*
 * Turns two device notifications into calls on the status item it owns. An update is matched to
 * the device's current implementation, wrapped in a new adapter and handed on with the state and
 * host name; a report that does not match is dropped. A removal passes on bare addresses, which
 * the item only compares.
 */
#include "Mac/Daemon/travexstatus/AgentTravexStatusItem.h"

#include <cstdint>

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"

namespace agent {

namespace {

// A mouse's device object and its cross-computer implementation, kept while they report.
class DravikReportingDevice : public QBUITravexStatusItem::ReportingDevice {
 public:
  // Takes a share in the device but only borrows the implementation, so the item's last report
  // keeps the device object alive, not its implementation.
  DravikReportingDevice(std::shared_ptr<QBDravikDevice> device, QBPDeviceImplementation* implementation)
      : device_(std::move(device)), implementation_(implementation) {}
  const void* deviceObject() const override { return device_.get(); }
  const void* travexImplementation() const override { return implementation_; }
  std::uint32_t modelId() const override { return device_->modelId(); }
  std::uint32_t unitId() const override { return device_->unitId(); }
  std::uint32_t extendedModelId() const override { return device_->extendedModelId(); }
  int busType() const override { return device_->busType(); }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return device_->currentDeviceSettings(); }
  void updateDeviceSettings(const plist::Dictionary& settings) override { device_->updateDeviceSettings(settings); }
  void setupTravexAgain() override {
    // Still the device's own implementation: it lives as long as the device has it.
    if (device_->getFeatureImplementationForFeatureID(QBPDeviceImplementation::kFeatureID) == implementation_)
      implementation_->setupDevicePidDictContext({}, {}, 2);
  }

 private:
  std::shared_ptr<QBDravikDevice> device_;
  // May dangle once the device drops the implementation. It is therefore handed out only as an
  // address, and setupTravexAgain() asks the device for its present one before calling through it.
  QBPDeviceImplementation* implementation_;
};

// The device's cross-computer implementation, when it is the one the report names.
QBPDeviceImplementation* reportingImplementation(QBDravikDevice& device, const plist::Dictionary& info) {
  auto* implementation = dynamic_cast<QBPDeviceImplementation*>(
      device.getFeatureImplementationForFeatureID(QBPDeviceImplementation::kFeatureID));
  // The report carries the implementation's address as an integer. It is compared and not turned
  // into a pointer here, so a late report naming a replaced implementation yields null and changes
  // nothing.
  const auto named = static_cast<std::uint64_t>(info.getInteger(travex_keys::kStatusItemReportingTravexDevice));
  if (!implementation || static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(implementation)) != named)
    return nullptr;
  return implementation;
}

}  // namespace

AgentTravexStatusItem::AgentTravexStatusItem(QBUITravexStatusItem::Environment environment,
                                             DeviceNotificationCenter& deviceNotifications)
    : item_(std::move(environment)), deviceNotifications_(deviceNotifications) {
  auto& center = deviceNotifications_;
  updates_ = center.addObserver(travex_keys::kStatusItemUpdateNotification,
                                [this](const std::string&, QBDravikDevice* device, const plist::Dictionary& info) {
                                  if (!device) return;
                                  auto* implementation = reportingImplementation(*device, info);
                                  if (!implementation) return;
                                  // shared_from_this() needs a device already owned by a
                                  // shared_ptr. Each report makes a new adapter, so removals have
                                  // to match by the addresses inside it, not by the adapter
                                  // itself.
                                  item_.handleTravexStatusItemUpdate(
                                      std::make_shared<DravikReportingDevice>(device->shared_from_this(), implementation),
                                      int(info.getInteger(travex_keys::kStatusItemTravexState)),
                                      info.getString(travex_keys::kStatusItemDisconnectedHostName));
                                });
  removals_ = center.addObserver(
      travex_keys::kStatusItemRemovedNotification,
      [this](const std::string&, QBDravikDevice* device, const plist::Dictionary& info) {
        // No lookup in the device here: the implementation may already be gone, and a null device
        // simply matches no stored report.
        const auto implementation = static_cast<std::uintptr_t>(
            info.getInteger(travex_keys::kStatusItemReportingTravexDevice));
        item_.handleTravexStatusItemRemoved(reinterpret_cast<const void*>(implementation), device);
      });
}

AgentTravexStatusItem::~AgentTravexStatusItem() {
  // Both observers capture this object, so they go before item_ is destroyed.
  auto& center = deviceNotifications_;
  center.removeObserver(updates_);
  center.removeObserver(removals_);
}

}  // namespace agent
