// Which devices the agent serves: the product ids served by name, the older product's
// devices (served here since the user-space driver helper stands in for the older
// product's driver), the generic-support and software-protocol switches of the user
// defaults, and the ids the application ignores.

#include <algorithm>

#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"

namespace {
constexpr const char* kTag = "QBDeviceIoManager";

constexpr std::uint32_t kSupportedPids[] = {
    0x4040, 0x4041, 0x404A, 0x4050, 0x4051, 0x4052, 0x4054, 0x4055, 0x4057, 0x4058, 0x405B, 0x405E, 0x4060,
    0x4061, 0x4062, 0x4063, 0x4066, 0x4069, 0x406A, 0x406B, 0x406D, 0x406F, 0x4071, 0x4072, 0x4078, 0x407B,
    0x4082, 0x4088, 0x4089, 0x408A, 0x4090, 0x4091, 0x4092, 0x4094, 0x4096,
    0xB012, 0xB013, 0xB014, 0xB015, 0xB016, 0xB017, 0xB018, 0xB019, 0xB01A, 0xB01B, 0xB01D, 0xB01E, 0xB01F,
    0xB020, 0xB023, 0xB025, 0xB027, 0xB028, 0xB02D, 0xB02F, 0xB030,
    0xB330, 0xB33B, 0xB33C, 0xB33D, 0xB342, 0xB34C, 0xB34D, 0xB350, 0xB353, 0xB359, 0xB35A, 0xB35B, 0xB361,
    0xB362, 0xB363, 0xB364, 0xB365, 0xB369, 0xB36A, 0xB36E, 0xC08A, 0xC093,
};

// In the order the application adds them to the ignored list.
constexpr std::uint32_t kHalvetPids[] = {0x101D, 0x1028, 0x101B, 0xC069, 0xC408, 0xC062,
                                         0x400F, 0x4012, 0x101A, 0x1025, 0x1017, 0x1024};
constexpr std::uint32_t kLegacyIgnoredPids[] = {0xB00C, 0xB00D, 0xB316, 0xB318, 0xB317, 0xB010, 0xB011, 0xB009, 0x101F};

constexpr const char* kDefaultsPrefix = "com.corvane.manager.";
}  // namespace

bool QBDeviceIoManager::isWhitelistedPid(std::uint32_t pid) {
  return std::find(std::begin(kSupportedPids), std::end(kSupportedPids), pid) != std::end(kSupportedPids);
}

bool QBDeviceIoManager::isHalvetDevicePid(std::uint32_t pid) {
  return std::find(std::begin(kHalvetPids), std::end(kHalvetPids), pid) != std::end(kHalvetPids);
}

// The user-space driver helper serves the older product's devices on every system.
bool QBDeviceIoManager::handleHalvetDevicesWithDext() { return true; }

bool QBDeviceIoManager::isSupportedHalvetDevice(std::uint32_t pid) {
  return isHalvetDevicePid(pid) && handleHalvetDevicesWithDext();
}

std::vector<std::uint32_t> QBDeviceIoManager::defaultIgnoredPids() {
  std::vector<std::uint32_t> ids(std::begin(kLegacyIgnoredPids), std::end(kLegacyIgnoredPids));
  if (!handleHalvetDevicesWithDext()) ids.insert(ids.end(), std::begin(kHalvetPids), std::end(kHalvetPids));
  return ids;
}

bool QBDeviceIoManager::isKnownModelId(std::uint32_t modelId) {
  constexpr std::uint32_t kTransportBitsEnd = 0x100000;
  if (modelId >= kTransportBitsEnd) return false;
  const std::uint32_t pid = modelId & 0xFFFF;
  const auto known = [pid](const auto& table) { return std::find(std::begin(table), std::end(table), pid) != std::end(table); };
  return known(kSupportedPids) || known(kHalvetPids) || known(kLegacyIgnoredPids);
}

bool QBDeviceIoManager::isDeviceSupported(const DevicePtr& device) const {
  if (!device) return false;
  const std::uint32_t pid = device->pid();
  defaults::UserDefaults& userDefaults = configuration_.userDefaults;
  if (userDefaults.boolForKey(std::string(kDefaultsPrefix) + "genericDeviceSupport", false)) {
    corv::trace(kTag, 2, "  -- generic device support is enabled");
  } else if (isWhitelistedPid(pid)) {
    corv::trace(kTag, 2, "  -- pid 0x%04x is a whitelisted device so it is supported", pid);
  } else if (isSupportedHalvetDevice(pid)) {
    corv::trace(kTag, 2, "  -- pid 0x%04x is a whitelisted Halvet device so it is supported", pid);
  } else {
    corv::trace(kTag, 2, "  -- pid 0x%04x is a generic device and generic support is off, so device is not supported",
                pid);
    return false;
  }
  char perDevice[64];
  std::snprintf(perDevice, sizeof perDevice, "%s%X.UseSWProtocol", kDefaultsPrefix, pid);
  bool filtering = userDefaults.boolForKey(std::string(kDefaultsPrefix) + "UseSWProtocol", true);
  if (userDefaults.contains(perDevice)) filtering = userDefaults.boolForKey(perDevice, filtering);
  if (!filtering) {
    corv::trace(kTag, 2, "  -- software protocol filtering is off");
    return true;
  }
  corv::trace(kTag, 2, "  -- software protocol filtering is on");
  auto root = library_device::feature<vurov::IFeature0000Root>(device);
  if (!root) {
    corv::trace(kTag, 0, "  -- could not query feature 0x0000 for device 0x%08x. Will try again later.", pid);
    return true;
  }
  vurov::Byte protocol = 0, targetSw = 0;
  if (!root->GetProtocolVersion(0, &protocol, &targetSw, nullptr)) {
    corv::trace(kTag, 0, "  -- could not query the protocol version for device 0x%08x. Will try again later.", pid);
    return true;
  }
  if (pid == 0x4040)
    corv::trace(kTag, 2, "  -- device 0x%08x: the software bit is not checked for it", pid);
  else
    corv::trace(kTag, 2, "  -- device 0x%08x (protocol = %d, SW bits = 0x%04x) is supported by this SW.", pid, protocol,
                targetSw);
  return true;
}
