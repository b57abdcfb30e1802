#include "Mac/Daemon/gestures/QB6501FeatureImplementation.h"

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/QB6501Enums.h"
#include "Platform/defaults/UserDefaults.h"

using gesturelog::LogLevel;

namespace {

constexpr const char* kTag = QB6501FeatureImplementation::kClassName;
constexpr int kDeviceTypeMouse = 3;

vurov::IFeatureForceInclusion6501 forceInclusion6501;
std::int64_t thumbwheelSpeedDefault(const defaults::UserDefaults& userDefaults) {
  try {
    return userDefaults.integerForKey("com.corvane.tarsel.ThumbwheelSpeed", 0);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void QB6501GestureEventsListener::OnGestureDxDy(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int period, int dx,
                                                int dy, int dist, int angle) {
  forward([&](QB6501GestureReportsProtocol& target) {
    target.onGestureReport(index, id, static_cast<int>(type), period, dx, dy, dist, angle);
  });
}
void QB6501GestureEventsListener::OnGesture(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type) {
  forward([&](auto& target) { target.onOtherGestureReport("gesture", index, id, static_cast<int>(type)); });
}
void QB6501GestureEventsListener::OnGestureTriggerXY(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int) {
  forward([&](auto& target) { target.onOtherGestureReport("trigger", index, id, static_cast<int>(type)); });
}
void QB6501GestureEventsListener::OnGestureFingerStart(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int, int,
                                                       int) {
  forward([&](auto& target) { target.onOtherGestureReport("finger start", index, id, static_cast<int>(type)); });
}
void QB6501GestureEventsListener::OnGestureFingerProgress(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type, int, int,
                                                          int, int, int) {
  forward([&](auto& target) { target.onOtherGestureReport("finger progress", index, id, static_cast<int>(type)); });
}
void QB6501GestureEventsListener::OnGestureUnknown(unsigned int index, vurov::gestures::GestureId id, vurov::gestures::EventType type,
                                                   std::vector<vurov::Byte>) {
  forward([&](auto& target) { target.onOtherGestureReport("unknown", index, id, static_cast<int>(type)); });
}

QB6501FeatureImplementation::QB6501FeatureImplementation(QBDravikDevice& device)
    : QBListeningFeatureImplementationFrame(device) {
  runloop::RunLoop& loop = device.mainLoop();
  gestureDevice_ = std::make_unique<DravikGestureDevice>(device, loop);
  button_ = std::make_unique<QB6501GestureButton>(*gestureDevice_, loop, device.gestureHandlers());
  watchdog_ = std::make_unique<QB6501GestureWatchdog>(button_.get(), loop);
  button_->setCancelActivityTimer([this] { watchdog_->cancelGestureActivityTimer(); });
}

QB6501FeatureImplementation::~QB6501FeatureImplementation() {
  unsubscribeListener();
  if (button_) button_->completeGestureInProgress();
  watchdog_.reset();
  button_.reset();
}

bool QB6501FeatureImplementation::isFeatureSupportedForDravikDevice(QBDravikDevice& device) {
  // The device object's type; while it has none yet (255), the device's own answer.
  const int type = device.deviceType() != 255 ? device.deviceType() : device.deviceTypeFW();
  return type == kDeviceTypeMouse && isFeatureSupportedAs<vurov::IFeature6501Gestures>(device, kFeatureID);
}

std::optional<plist::Dictionary> QB6501FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{"horizontalDirectionNatural", true}};
}

void QB6501FeatureImplementation::onConnected(bool settingsRetained) {
  if (!button_) return;
  button_->setThumbwheelSpeed(thumbwheelSpeedDefault(featureDevice().featureServices().userDefaults()));
  gesturelog::line(LogLevel::Info, kTag, "QB6501FeatureImplementation: getting 0x6500 feature...");
  if (!subscribeListener()) {
    button_->setFeature(nullptr);
    return;
  }
  button_->setFeature(this);
  button_->onConnected(settingsRetained);
}

void QB6501FeatureImplementation::onDisconnected() {
  unsubscribeListener();
  if (button_) button_->onDisconnected();
}

void QB6501FeatureImplementation::onDeviceRemoved() {
  if (button_) button_->onDeviceRemoved();
}

void QB6501FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                            const plist::Dictionary& deviceSettings, int context) {
  if (button_) button_->setupDevice(deviceSettings, context);
}

void QB6501FeatureImplementation::onGestureReport(unsigned index, unsigned id, int eventType, int period, int dx,
                                                  int dy, int dist, int angle) {
  if (watchdog_) watchdog_->onGestureDxDy(index, id, eventType, static_cast<unsigned>(period), dx, dy, dist, angle);
}

void QB6501FeatureImplementation::onOtherGestureReport(const char* what, unsigned index, unsigned id, int eventType) {
  gesturelog::line(LogLevel::Trace, kTag, "-- %s report of gesture %d (%s) at index %d, event type %d", what, id,
                   QB6501Enums::getGestureNameFromId(id), index, eventType);
}

std::optional<GestureFeatureAccess::Gesture> QB6501FeatureImplementation::getGestureInfo(unsigned index) {
  if (!feature()) return std::nullopt;
  vurov::IIFeature6501Gestures::GestureInfo info;
  if (!feature()->GetGestureInfo(index, &info)) return std::nullopt;
  Gesture gesture;
  gesture.id = info.gestureId;
  for (const auto& spec : info.specs) gesture.specs.push_back({spec.specId, spec.specIndex});
  return gesture;
}

bool QB6501FeatureImplementation::divert(unsigned index, bool divert) {
  return feature() && feature()->Divert(index, divert, 0);
}

bool QB6501FeatureImplementation::enable(unsigned index, bool enable, unsigned group) {
  return feature() && feature()->Enable(index, enable, group);
}

std::optional<std::vector<std::uint8_t>> QB6501FeatureImplementation::getSpec(std::uint32_t specIndex) {
  if (!feature()) return std::nullopt;
  std::vector<vurov::Byte> value;
  if (!feature()->GetSpec(specIndex, &value, 0)) return std::nullopt;
  return std::vector<std::uint8_t>(value.begin(), value.end());
}
