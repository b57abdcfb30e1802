#include "Mac/Daemon/features/keyboard/QB1981FeatureImplementation.h"

#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
constexpr const char* kTag = QB1981FeatureImplementation::kClassName;
}  // namespace

QB1981FeatureImplementation::QB1981FeatureImplementation(FeatureDeviceServices& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "There are %d instances of QB1981FeatureImplementation.", liveInstances().load());
}

std::optional<plist::Dictionary> QB1981FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyBacklightOsd, true}};
}

void QB1981FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!deviceSettings.contains(kDaemonKeyBacklightOsd)) {
    corv::trace(kTag, 0,
                "[QB1981FeatureImplementation::setupDevice] configuration error for kDaemonKeyBacklightOsd (missing "
                "key).");
    return;
  }
  backlightOsd_ = deviceSettings.getBool(kDaemonKeyBacklightOsd);
}

void QB1981FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB1981FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB1981FeatureImplementation: getting 0x1981 feature...");
  subscribeListener();
}

void QB1981FeatureImplementation::onBacklightChangeEventModeStatus(int level, int mode, int status) {
  corv::trace(kTag, 3, "QB1981EventsProtocol::onBacklightChangeEvent(level = %d, mode = %d, status = %d)", level, mode,
              status);
  if (!backlightOsd_) return;
  QBFeatureNotice notice;
  notice.kind = QBFeatureNotice::Kind::Backlight;
  notice.value = level;
  if (!featureDevice().featureServices().postNotice(notice))
    corv::trace(kTag, 0, "[1981:_sendOsdEvent] ERROR -- Backlight OSD not handled!\n");
}
