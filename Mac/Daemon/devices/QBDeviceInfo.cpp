#include "Mac/Daemon/devices/QBDeviceInfo.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>

namespace agent {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

QBDeviceInfo::QBDeviceInfo(std::uint32_t pid, std::string address, std::int32_t bus)
    : productId(pid), deviceAddress(std::move(address)), busType(bus) {}

void QBDeviceInfo::setType(std::int32_t type) {
  if (type >= 0 && type < 8) deviceType = type;
}

void QBDeviceInfo::setConnState(std::int32_t state, double now) {
  if (state != QBConnStateConnected && state != QBConnStateDisconnected) return;
  const bool wasConnected = connectionState == QBConnStateConnected;
  const bool connected = state == QBConnStateConnected;
  if (wasConnected != connected || connectionState == QBConnStateUnknown) actionTime = now;
  connectionState = state;
  if (!connected) {
    batteryState.reset();
    // The library ends a quarantine when the device's link goes down.
    unresponsive = false;
  }
}

QBBatteryState QBBatteryState::reading(std::uint32_t minimumLevel, std::uint32_t numberOfLevels, std::int64_t level,
                                       std::int64_t percentage, bool charging, double date) {
  QBBatteryState state;
  state.minimumLevel = minimumLevel;
  state.numberOfLevels = numberOfLevels;
  const bool known = percentage >= 1 && percentage <= 100 && level >= 0 && level <= INT32_MAX;
  state.level = known ? static_cast<std::int32_t>(level) : kUnknownLevel;
  state.percentage = known ? static_cast<std::int32_t>(percentage) : kUnknownPercentage;
  state.charging = charging;
  state.date = date;
  return state;
}

bool QBDeviceInfo::setBatteryStateRequiresNotifyUI(const QBBatteryState& state) {
  const bool changed = !batteryState || batteryState->charging != state.charging ||
                       batteryState->percentage != state.percentage || batteryState->level != state.level;
  batteryState = state;
  return changed;
}

bool QBDeviceInfo::isEqualByUid(const QBDeviceInfo& other) const {
  return !deviceAddress.empty() && !other.deviceAddress.empty() && productId == other.productId &&
         equalsIgnoringCase(deviceAddress, other.deviceAddress);
}

bool QBDeviceInfo::isReadyForUI() const {
  return !deviceName.empty() && connectionState != QBConnStateUnknown && !deviceAddress.empty();
}

plist::Dictionary QBDeviceInfo::snapshot() const {
  plist::Dictionary d;
  d.set("productId", std::uint64_t(productId));
  d.set("unitId", std::uint64_t(unitId));
  d.set("extendedModelId", std::uint64_t(extendedModelId));
  d.set("deviceType", std::int64_t(deviceType));
  d.set("deviceName", deviceName);
  d.set("deviceAddress", deviceAddress);
  d.set("versionString", versionString);
  d.set("deviceSerialNumber", deviceSerialNumber);
  d.set("connectionState", std::int64_t(connectionState));
  d.set("unresponsive", unresponsive);
  d.set("actionTime", actionTime);
  if (batteryState) {
    d.set("batteryState", plist::Dictionary{{"numberOfLevels", std::uint64_t(batteryState->numberOfLevels)},
                                            {"level", std::int64_t(batteryState->level)},
                                            {"percentage", std::int64_t(batteryState->percentage)},
                                            {"charging", batteryState->charging}});
  }
  d.set("busType", std::int64_t(busType));
  d.set("deviceCapabilities", deviceCapabilities);
  d.set("isVelmoraSupport", isVelmoraSupport);
  d.set("isVelmoraConnected", isVelmoraConnected);
  return d;
}

std::string QBDeviceInfo::describe() const {
  char text[256];
  std::snprintf(text, sizeof text, "PID 0x%08x unit 0x%08x '%s' BTA '%s' %s bus %d", productId, unitId,
                deviceName.c_str(), deviceAddress.c_str(), connectionStateString(connectionState), busType);
  return text;
}

const char* QBDeviceInfo::connectionStateString(std::int32_t state) {
  static const char* const names[] = {"QBConnStateUnknown", "QBConnStateConnected", "QBConnStateDisconnected",
                                      "QBConnStateUnpaired"};
  return state >= 0 && state <= 3 ? names[state] : "QBConnStateUnknown";
}

}  // namespace agent
