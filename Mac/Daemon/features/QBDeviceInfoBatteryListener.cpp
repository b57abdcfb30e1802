/*
 * Finds a device's battery implementations by feature id and adds or removes one shared listener
 * on each. Attaching and detaching repeat the same lookups, so no implementation pointer is kept
 * between them.
 */
#include "Mac/Daemon/features/QBDeviceInfoBatteryListener.h"

namespace {
template <class T>
T* batteryImplementation(FeatureDeviceServices& device) {
  // The cast gives null when the lookup returns null or an object of another class, and callers
  // then skip that feature.
  return dynamic_cast<T*>(device.getFeatureImplementationForFeatureID(T::kFeatureID));
}
}  // namespace

std::shared_ptr<QBDeviceInfoBatteryListener> QBDeviceInfoBatteryListener::attach(FeatureDeviceServices& device,
                                                                                 std::shared_ptr<QBDeviceInfo> record) {
  if (!record) return nullptr;
  auto listener = std::make_shared<QBDeviceInfoBatteryListener>(std::move(record));
  if (auto* battery = batteryImplementation<QB1000FeatureImplementation>(device))
    battery->addFeature1000EventsListener(listener);
  if (auto* battery = batteryImplementation<QB1004FeatureImplementation>(device))
    battery->addFeature1004EventsListener(listener);
  // Returned even when the device has neither implementation, so a non-null result does not prove
  // that reports will arrive.
  return listener;
}

void QBDeviceInfoBatteryListener::detach(FeatureDeviceServices& device,
                                         const std::shared_ptr<QBDeviceInfoBatteryListener>& listener) {
  if (!listener) return;
  if (auto* battery = batteryImplementation<QB1000FeatureImplementation>(device))
    battery->removeFeature1000EventsListener(listener);
  if (auto* battery = batteryImplementation<QB1004FeatureImplementation>(device))
    battery->removeFeature1004EventsListener(listener);
}
