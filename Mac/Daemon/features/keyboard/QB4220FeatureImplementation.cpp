#include "Mac/Daemon/features/keyboard/QB4220FeatureImplementation.h"

#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
vurov::IFeatureForceInclusion4220 forceInclusion4220;
constexpr const char* kTag = QB4220FeatureImplementation::kClassName;

const char* onOff(bool on) { return on ? "on" : "off"; }

void postCapsLockEvent(QBFeatureServices& services, int value, const std::string& name) {
  QBFeatureNotice notice;
  notice.kind = QBFeatureNotice::Kind::CapsLock;
  notice.value = value;
  notice.information = name;
  if (!services.postNotice(notice))
    corv::trace(kTag, 0, "[sendOsdEvent] -- Caps Lock update not handled!\n");
}
}  // namespace

QB4220FeatureImplementation::QB4220FeatureImplementation(FeatureDeviceServices& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "There are %d instances of QB4220FeatureImplementation.", liveInstances().load());
}

std::optional<plist::Dictionary> QB4220FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyCapsLockOsd, true}, {kDaemonKeyCapsLockMenuBarIcon, true}};
}

bool QB4220FeatureImplementation::combinedDravikDevicesCapsLockState() {
  return featureDevice().anyLiveDeviceObject(
      [](FeatureDeviceServices& d) { return d.isConnected() && d.capsLockState(); });
}

bool QB4220FeatureImplementation::combinedDravikDevicesCapsLockMenuBarIconEnabled() {
  return featureDevice().anyLiveDeviceObject(
      [](FeatureDeviceServices& d) { return d.isConnected() && d.isCapsLockMenuBarIconEnabled(); });
}

bool QB4220FeatureImplementation::readCorvaneLegacyDevicesCapsLockState() {
  return featureDevice().featureServices().legacyKeyboardsCapsLockOn();
}

bool QB4220FeatureImplementation::combinedCapsLockState() {
  return readCorvaneLegacyDevicesCapsLockState() || combinedDravikDevicesCapsLockState();
}

void QB4220FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!deviceSettings.contains(kDaemonKeyCapsLockOsd)) {
    corv::trace(kTag, 0,
                "[QB4220FeatureImplementation::setupDevice] configuration error for kDaemonKeyCapsLockOsd (missing key).");
    return;
  }
  capsLockOsd_ = deviceSettings.getBool(kDaemonKeyCapsLockOsd);
  corv::trace(kTag, 3, "-- caps lock OSD is: %s", capsLockOsd_ ? "enabled" : "disabled");
  menuBarCapsLockIcon_ = combinedDravikDevicesCapsLockMenuBarIconEnabled();
  corv::trace(kTag, 3, "-- menu bar caps lock icon is: %s", menuBarCapsLockIcon_ ? "enabled" : "disabled");
  if (!menuBarCapsLockIcon_) {
    corv::trace(kTag, 3, "-- showing menu bar CAPS lock icon: no");
    showCapsLockMenubarIcon(false);
    return;
  }
  readDeviceCapsLockState();
  const bool combined = combinedCapsLockState();
  corv::trace(kTag, 3, "-- showing menu bar CAPS lock icon: %s", combined ? "yes" : "no");
  showCapsLockMenubarIcon(combined);
}

void QB4220FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB4220FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB4220FeatureImplementation: getting 0x4220 feature...");
  subscribeListener();
}

bool QB4220FeatureImplementation::readDeviceCapsLockState() {
  if (!feature()) {
    corv::trace(kTag, 1,
                "[QB4220FeatureImplementation readDeviceCapsLockState] feature 0x4220 not available yet (is device "
                "disconnected?)");
    return false;
  }
  short states = 0;
  if (feature()->GetLockState(&states)) {
    capsLockState_ = (states & kCapsLockFlag) != 0;
    corv::trace(kTag, 3, "-- caps lock of %s is %s", featureDevice().deviceName().c_str(), onOff(capsLockState_));
  } else {
    corv::trace(kTag, 0, "-- reading the lock keys of %s failed", featureDevice().deviceName().c_str());
  }
  return capsLockState_;
}

void QB4220FeatureImplementation::postCapsLockOSD(bool state) {
  const auto name = QB0005FeatureImplementation::filteredNameOf(featureDevice());
  if (!name) {
    corv::trace(kTag, 1, "-- the device has no name to show: no caps lock notice");
    return;
  }
  postCapsLockEvent(featureDevice().featureServices(),
                    (state ? QBCapsLockNoticeFlags::kCapsLockOn : 0) | QBCapsLockNoticeFlags::kShowNotice, *name);
}

void QB4220FeatureImplementation::showCapsLockMenubarIcon(bool state) {
  postCapsLockEvent(featureDevice().featureServices(),
                    (state ? QBCapsLockNoticeFlags::kCapsLockOn : 0) | QBCapsLockNoticeFlags::kUpdateMenuBarIndicator, {});
}

void QB4220FeatureImplementation::onLockKeyChange(int lockStates) {
  corv::trace(kTag, 3, "QB4220EventsProtocol::onLockKeyChange: lockStates = %d", lockStates);
  menuBarCapsLockIcon_ = combinedDravikDevicesCapsLockMenuBarIconEnabled();
  const bool previous = capsLockState_;
  capsLockState_ = (lockStates & kCapsLockFlag) != 0;
  const bool combined = combinedCapsLockState();
  if (previous == capsLockState_) {
    corv::trace(kTag, 3, "-- caps lock state has NOT changed. Not showing caps lock OSD.");
    return;
  }
  if (capsLockOsd_) {
    corv::trace(kTag, 3, "-- showing CAPS lock OSD with caps state: %s", onOff(capsLockState_));
    postCapsLockOSD(capsLockState_);
  }
  if (menuBarCapsLockIcon_) {
    corv::trace(kTag, 3, "-- showing menu bar CAPS lock icon: %s", combined ? "yes" : "no");
    showCapsLockMenubarIcon(combined);
  }
}
