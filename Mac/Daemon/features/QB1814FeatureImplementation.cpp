#include "Mac/Daemon/features/QB1814FeatureImplementation.h"

#include <array>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
constexpr const char* kTag = QB1814FeatureImplementation::kClassName;

// Cookies by packed system version from 10.8 on: (version - 0x100800) rotated right by 8.
constexpr unsigned kFirstCookieVersion = 0x100800;
constexpr std::array<int, 10> kCookieTable{8, 9, 0, 0, 0, 0, 0, 0, 10, 11};

// The packed version of the running system: decimal digits in nibbles, major in bits 16
// to 23, minor in bits 8 to 15. This system has none of the releases the table knows.
constexpr unsigned kPackedOSVersion = 0;
}  // namespace

int QB1814FeatureImplementation::cookieForPackedVersion(unsigned packedVersion) {
  const unsigned offset = packedVersion - kFirstCookieVersion;
  const unsigned index = (offset >> 8) | (offset << 24);
  return index < kCookieTable.size() ? kCookieTable[index] : 0;
}

int QB1814FeatureImplementation::getCookie() { return cookieForPackedVersion(kPackedOSVersion); }

std::optional<plist::Dictionary> QB1814FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyPairedHostIndex, -1}};
}

void QB1814FeatureImplementation::storePairedHostIndex(int index) {
  featureDevice().settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      featureDevice().modelId(), featureDevice().unitId(), plist::Dictionary{{kDaemonKeyPairedHostIndex, index}});
}

void QB1814FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (feature()) return;
  if (!lookUpFeature()) return;
  FeatureDeviceServices& device = featureDevice();
  const auto stored = featureDevice().settingsStore().settingsSnapshotByDevicePidUnitId(device.modelId(), device.unitId());
  if (!stored || !stored->contains(kDaemonKeyPairedHostIndex)) {
    corv::trace(kTag, 3, "-- paired host index has not been created yet");
    return;
  }
  int paired = static_cast<int>(stored->getInteger(kDaemonKeyPairedHostIndex, -1));
  if (paired == -1) {
    paired = currentHost();
    corv::trace(kTag, 3, "-- paired host index of device PID = 0x%08x unitID = 0x%08x (%s on %s) is now %d",
                device.modelId(), device.unitId(), device.deviceName().c_str(), device.busTypeString().c_str(), paired);
    storePairedHostIndex(paired);
  } else {
    corv::trace(kTag, 3, "-- paired host index of device PID = 0x%08x unitID = 0x%08x already set to %d",
                device.modelId(), device.unitId(), paired);
  }
  std::array<short, kMaxCookies> cookies{};
  short count = kMaxCookies;
  if (!feature()->GetCookies(&count, cookies.data())) return;
  // Only a slot among the cookies the device returned can be looked at.
  if (paired < 0 || paired >= std::min<int>(count, kMaxCookies)) {
    corv::trace(kTag, 0, "-- paired host index %d lies outside the %d cookies of the device: cookie not checked", paired,
                count);
    return;
  }
  if (cookies[static_cast<std::size_t>(paired)] == 0) {
    corv::trace(kTag, 3, "-- 0x1814 cookie was not set yet, setting it to %d", getCookie());
    writeSucceeded(feature()->SetCookie(static_cast<short>(paired), static_cast<short>(getCookie())), "SetCookie");
  } else {
    corv::trace(kTag, 3, "-- 0x1814 cookie was already set.");
  }
}

void QB1814FeatureImplementation::onDisconnected() {
  dropFeature();
  corv::trace(kTag, 3, "onDisconnected: feature released");
}

void QB1814FeatureImplementation::onDeviceRemoved() {
  FeatureDeviceServices& device = featureDevice();
  if (device.busType() == kQBBusUSB) {
    for (int bus : {int(kQBBusTavrin), int(kQBBusBluetooth)}) {
      if (device.isAlsoLiveOnBusType(bus)) {
        corv::trace(kTag, 3, "-- device 0x%08x is still paired over the air: paired host index kept", device.modelId());
        return;
      }
    }
  }
  storePairedHostIndex(-1);
}

void QB1814FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  if (!feature())
    corv::trace(kTag, 0, "[QB1814FeatureImplementation::setupDevice] - no 0x1814 feature available.");
  else
    corv::trace(kTag, 3, "setupDevice");
}

void QB1814FeatureImplementation::postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&,
                                                               int) {
  corv::trace(kTag, 3, "postSetupDevice");
}

bool QB1814FeatureImplementation::switchToHost(int host) {
  corv::trace(kTag, 3, "QB1814FeatureImplementation::switchToHost(%d)", host);
  if (!feature()) return false;
  corv::trace(kTag, 3, "-- instructing device: %s to switch to host: %d", featureDevice().deviceName().c_str(), host);
  featureDevice().featureServices().deviceTravexedOut(featureDevice().unitId());
  return writeSucceeded(feature()->SetCurrentHost(static_cast<short>(host), false), "SetCurrentHost");
}

int QB1814FeatureImplementation::currentHost() {
  if (!feature()) return -1;
  short hosts = 0, current = -1, flags = 0;
  feature()->GetHostInfo(&hosts, &current, &flags);
  return current;
}

int QB1814FeatureImplementation::nbHosts() {
  if (!feature()) return kHostsWithoutFeature;
  short hosts = 0, current = -1, flags = 0;
  feature()->GetHostInfo(&hosts, &current, &flags);
  return hosts;
}

int QB1814FeatureImplementation::pairedHost() {
  FeatureDeviceServices& device = featureDevice();
  const auto stored = featureDevice().settingsStore().settingsSnapshotByDevicePidUnitId(device.modelId(), device.unitId());
  if (!stored || !stored->contains(kDaemonKeyPairedHostIndex)) {
    corv::trace(kTag, 0, "-- paired host index not found for %s on %s", device.deviceName().c_str(),
                device.busTypeString().c_str());
    return -1;
  }
  const int paired = static_cast<int>(stored->getInteger(kDaemonKeyPairedHostIndex, -1));
  if (paired == -1)
    corv::trace(kTag, 0, "-- paired host is -1 for %s on %s", device.deviceName().c_str(), device.busTypeString().c_str());
  return paired;
}
