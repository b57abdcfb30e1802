/*
 * Reads a device's firmware identity, publishes it to the agent and turns the firmware entities
 * into a version text. The constructor and each connection run onConnected(), which looks up the
 * feature, reads the ids and serial number, reports them, and then asks for an update check if
 * none was made yet. That check takes its version from getFwVersionStringWithLeadingZeros() and
 * its bus code from transport(), both of which look up the feature again for themselves. The ids
 * stay in the members, so the getters answer without touching the device.
 */
#include "Mac/Daemon/features/QB0003FeatureImplementation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Mac/Daemon/features/FeatureReportSink.h"

namespace {
constexpr const char* kTag = "QB0003FeatureImplementation";
constexpr vurov::Cached kMayUseCache = vurov::Cached::Yes;

// The leading decimal number of a text; 0 when it starts with no digit.
int leadingDecimal(const std::string& text) {
  // "07" gives 7, "1A" gives 1, and "B2" or an empty text gives 0.
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

vurov::IFeatureForceInclusion0003 forceInclusion0003;
}  // namespace

QB0003FeatureImplementation::QB0003FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  // A virtual call in a constructor reaches this class's own onConnected(), even if a further
  // class derives from it.
  onConnected(false);
}

bool QB0003FeatureImplementation::isFeatureSupportedForDravikDevice(FeatureDeviceServices& device) {
  corv::trace(kTag, 3, "Probing feature 0x0003 (pid 0x%04x)", device.productId());
  const bool available = QBFeatureImplementationFrame::isFeatureSupportedForDravikDevice(device);
  corv::trace(kTag, 3, available ? "...feature 0x0003 is available." : "...feature 0x0003 is not available.");
  return available;
}

std::string QB0003FeatureImplementation::acceptedSerialNumber(const std::string& candidate) {
  if (candidate.empty()) return {};
  // One character outside letters and digits rejects the whole text: "AB12" is kept, "AB-12"
  // becomes empty. The cast is needed because isalnum is undefined for negative char values.
  for (char c : candidate)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return candidate;
}

void QB0003FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "onConnected(settings retained = %d)", settingsRetained ? 1 : 0);
  // Sampled before the reads below; the decision on the update check further down uses this value,
  // not the state at that moment.
  const bool connected = featureDevice().isConnected();
  corv::trace(kTag, 3, "-- device is %s", connected ? "connected" : "not connected");
  if (!lookUpFeature()) return;
  auto& firmware = *feature();
  // The failures are not equal. A missing unit id becomes 0 and a missing extended model id or
  // serial number is only traced, but without a model id the method ends and nothing is published.
  if (!firmware.GetEntityCount(nullptr, &unitId_, nullptr, nullptr, nullptr, nullptr, nullptr, kMayUseCache))
    unitId_ = 0;
  if (!firmware.GetModelId(&modelId_)) {
    corv::trace(kTag, 0, "-- error getting model Id");
    return;
  }
  corv::trace(kTag, 3, "-- model ID is: 0x%08x", modelId_);
  if (!firmware.GetExtendedModelId(&extendedModelId_, kMayUseCache))
    corv::trace(kTag, 0, "-- error getting extended model Id");
  std::string serial;
  std::vector<vurov::Byte> bytes;
  if (!firmware.GetDeviceSerialNumber(&serial, &bytes, kMayUseCache)) {
    corv::trace(kTag, 0, "-- Device has no serial number");
  } else {
    // The bytes as a C string: up to the first NUL.
    std::string text;
    for (vurov::Byte byte : bytes) {
      if (byte == 0) break;
      text += static_cast<char>(byte);
    }
    // A rejected serial number clears the one held before, whereas a failed read leaves it in
    // place.
    serialNumber_ = acceptedSerialNumber(text);
  }

  FeatureReportSink& agent = featureDevice().agentReports();
  // Published before the update check is considered, so the agent gets the identity on every
  // successful read, including one made while the device is disconnected.
  agent.updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
      featureDevice().productId(), modelId_, extendedModelId_, unitId_, serialNumber_);

  plist::Dictionary& properties = featureDevice().deviceProperties();
  // The flag lives in the device's properties rather than in this object, and is set only after
  // the check was requested. A pass made while disconnected leaves it unset, so a later connected
  // pass still makes the check.
  if (properties.getBool(kFwUpdateCheckDone)) return;
  if (!connected) {
    corv::trace(kTag, 3, "-- device disconnected - not checking for FW update");
    return;
  }
  corv::trace(kTag, 3, "-- device is connected - checking for FW update");
  agent.checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(modelId_, getFwVersionStringWithLeadingZeros(false),
                                                                  transport());
  properties.set(kFwUpdateCheckDone, true);
}

void QB0003FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  corv::trace(kTag, 3, "setupDevice - nothing to write");
}

std::optional<std::string> QB0003FeatureImplementation::getFwVersionStringWithLeadingZeros(bool withZeros) {
  if (!lookUpFeature()) return std::nullopt;
  auto& firmware = *feature();
  std::uint32_t count = 0;
  if (!firmware.GetEntityCount(&count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kMayUseCache)) {
    corv::trace(kTag, 0, "QB0003FeatureImplementation::getFwVersionString - unable to retrieve entity count");
    return std::nullopt;
  }
  // Entities are searched in index order and the first of type 0 decides the result. An entity
  // that cannot be read ends the search with no version, even if a later one would have matched.
  for (std::uint32_t index = 0; index < count; ++index) {
    int fwType = 0;
    std::string version, build;
    if (!firmware.GetFwInfo(static_cast<int>(index), &fwType, nullptr, &version, &build, nullptr, nullptr,
                            kMayUseCache)) {
      corv::trace(kTag, 0, "QB0003FeatureImplementation::getFwVersionString - unable to retrieve entity at index: %u",
                  index);
      return std::nullopt;
    }
    if (fwType != 0) continue;
    // The four characters are two for the major and two for the minor number, so any other length
    // cannot be split. Version "1203" with build "0045" gives "12.03.0045" with zeros and
    // "12.3.45" without.
    if (version.size() != 4) {
      corv::trace(kTag, 0,
                  "QB0003FeatureImplementation::getFwVersionString - main fw application version is not 4 characters "
                  "long, actual length = %zu",
                  version.size());
      return std::nullopt;
    }
    const int major = leadingDecimal(version.substr(0, 2));
    const int minor = leadingDecimal(version.substr(2, 2));
    const int buildNumber = leadingDecimal(build);
    char text[48];
    std::snprintf(text, sizeof text, withZeros ? "%02d.%02d.%04d" : "%d.%d.%d", major, minor, buildNumber);
    return std::string(text);
  }
  // Reached when no entity has type 0, which includes a count of 0.
  return std::nullopt;
}

std::optional<std::uint32_t> QB0003FeatureImplementation::transportField() {
  if (!lookUpFeature()) return std::nullopt;
  std::uint32_t transport = 0;
  if (!feature()->GetEntityCount(nullptr, nullptr, &transport, nullptr, nullptr, nullptr, nullptr, kMayUseCache))
    return std::nullopt;
  return transport;
}

int QB0003FeatureImplementation::transport() {
  // The field is read before the bus is looked at, so a failed read gives 6 even for a USB device.
  auto field = transportField();
  if (!field) {
    corv::trace(kTag, 0, "QB0003FeatureImplementation::getFwVersionString - unable to retrieve transport");
    return 6;
  }
  switch (featureDevice().busType()) {
    case kQBBusUSB: return 0;
    case kQBBusTavrin: return 1;
    case kQBBusBluetooth:
      // The field's bits matter only on Bluetooth, and the lowest bit wins: 0x3 gives 2, 0x2 gives
      // 3, and 0x4 gives 6.
      if (*field & 0x1) return 2;
      if (*field & 0x2) return 3;
      return 6;
    default: return 6;
  }
}

void QB0003FeatureImplementation::debugDump() {
  corv::trace(kTag, 0, "feature %p model id 0x%08x extended model id 0x%08x unit id 0x%08x",
              static_cast<void*>(feature().get()), modelId_, extendedModelId_, unitId_);
}
