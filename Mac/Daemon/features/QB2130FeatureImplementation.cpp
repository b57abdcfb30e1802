#include "Mac/Daemon/features/QB2130FeatureImplementation.h"

#include <array>
#include <string>

#include "Mac/Daemon/features/ForegroundApplicationWatch.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/wheel/QBAccessibilityReconnect.h"

namespace {
constexpr const char* kTag = QB2130FeatureImplementation::kClassName;

// The wheel handler's speed factor by position of the scrolling speed.
constexpr std::array<double, 8> kSpeedFactors{0.06, 0.125, 0.3125, 0.5, 0.6875, 0.875, 1.0, 1.2};
}  // namespace

QB2130FeatureImplementation::QB2130FeatureImplementation(FeatureDeviceServices& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2130FeatureImplementation::initWithDevice self = 0x%p", static_cast<void*>(this));
  observeApplications();
}

QB2130FeatureImplementation::~QB2130FeatureImplementation() { deInit(); }

std::optional<double> QB2130FeatureImplementation::speedFactorForScrollingSpeed(int value) {
  const long position = (8L * value - 80) / 91;  // truncated toward zero
  if (position < 0 || position >= static_cast<long>(kSpeedFactors.size())) return std::nullopt;
  return kSpeedFactors[static_cast<std::size_t>(position)];
}

std::optional<plist::Dictionary> QB2130FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyScrollingSpeed, kDefaultScrollingSpeed}, {kDaemonKeySmoothScrolling, true}};
}

void QB2130FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2130FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  clearCacheUnlessSettingsRetained(settingsRetained);
  // Once the user grants access, the whole connection work runs again.
  if (!approvedOrReconnectWhenGranted(featureDevice(), *this, alive_)) return;
  const bool held = static_cast<bool>(feature());
  corv::trace(kTag, 3, held ? "Subscribing to 2130 wheel events _feature2130"
                            : "QB2130FeatureImplementation: getting 0x2130 feature...");
  if (subscribeListener() && !held) corv::trace(kTag, 3, "Subscribing to 2130 wheel events");
  if (!mouseWheelHandler_) {
    corv::trace(kTag, 3, "-- creating mouse wheel handler");
    mouseWheelHandler_ = std::make_unique<QBWheelMouseHandler>(featureDevice().wheelServices());
  }
}

void QB2130FeatureImplementation::onDisconnected() {
  corv::trace(kTag, 3, "QB2130FeatureImplementation::onDisconnected");
  unsubscribeListener();
}

void QB2130FeatureImplementation::onDeviceRemoved() {
  corv::trace(kTag, 3, "QB2130FeatureImplementation::onDeviceRemoved begin (self = 0x%p) ...", static_cast<void*>(this));
  deInit();
  corv::trace(kTag, 3, "  -- calling onDisconnected");
  onDisconnected();
  corv::trace(kTag, 3, "... QB2130FeatureImplementation::onDeviceRemoved end (self = 0x%p).", static_cast<void*>(this));
}

void QB2130FeatureImplementation::deInit() {
  unObserveApplications();
  if (mouseWheelHandler_) {
    corv::trace(kTag, 3, "-- releasing mouse wheel handler");
    mouseWheelHandler_->deInit();
    mouseWheelHandler_.reset();
  }
  QBCachedFeatureImplementation::deInit();
}

void QB2130FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  FeatureDeviceServices& device = featureDevice();
  corv::trace(kTag, 3, "[QB2130FeatureImplementation setupDevice] pid = 0x%08x, unitId = 0x%08x", device.modelId(),
              device.unitId());
  if (!needSetupDeviceForKeysInDictionary({kDaemonKeyScrollDirectionNatural, kDaemonKeyScrollingSpeed},
                                          deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2130 settings have changed. No need to apply settings to the device");
    return;
  }
  // Nothing stored is the usual case, not a fault: the direction stays natural.
  bool natural = true;
  if (deviceSettings.contains(kDaemonKeyScrollDirectionNatural))
    natural = deviceSettings.getBool(kDaemonKeyScrollDirectionNatural);
  else
    corv::trace(kTag, 3, "-- no scroll direction stored: natural");
  if (feature()) {
    if (!setWheelModeWithNaturalDirection(natural)) resetCachedProperties();
  } else {
    // Not diverted now (no access yet, or no feature): the next setup tries again.
    resetCachedProperties();
  }
  if (!mouseWheelHandler_) return;
  mouseWheelHandler_->setNaturalScroll(natural);
  const int value = static_cast<int>(deviceSettings.getInteger(kDaemonKeyScrollingSpeed));
  corv::trace(kTag, 3, "-- new scrolling speed value: %d", value);
  if (const auto factor = speedFactorForScrollingSpeed(value)) {
    corv::trace(kTag, 3, "-- scrolling position %d is speed %f", (8 * value - 80) / 91, *factor);
    mouseWheelHandler_->setScrollingSpeed(*factor);
  }
}

bool QB2130FeatureImplementation::setWheelModeWithNaturalDirection(bool) {
  if (!feature()) {
    corv::trace(kTag, 0, "... failed to set wheel mode: no 0x2130 feature");
    return false;
  }
  if (!writeSucceeded(feature()->SetWheelMode(1), "SetWheelMode")) return false;
  corv::trace(kTag, 0, "Feature 2130: feature does not return wheel multiplier. Defaulting to %d", 1);
  setWheelMultiplier(1);
  return true;
}

void QB2130FeatureImplementation::setWheelMultiplier(int multiplier) {
  if (!mouseWheelHandler_) return;
  corv::trace(kTag, 3, "[_mouseWheelHandler setWheelMultiplier: %d", multiplier);
  mouseWheelHandler_->setWheelMultiplier(multiplier);
}

void QB2130FeatureImplementation::onWheelMovementDeltaVDeltaH(int deltaV, int deltaH) {
  if (swizzledWheelHandler_) {
    swizzledWheelHandler_->onWheelMovementDeltaVDeltaH(deltaV, deltaH);
    return;
  }
  if (!mouseWheelHandler_) return;
  double lineFactor = forcePhotoshopZoomMode_ ? kPhotoshopLineFactor : 1.0;
  if (inPhotoshop_ && featureDevice().wheelServices().optionHeld()) lineFactor = kPhotoshopLineFactor;
  mouseWheelHandler_->setYFixedLineFactor(lineFactor);
  mouseWheelHandler_->OnMouseWheelWithPeriodDeltaVDeltaH(1, deltaV, deltaH);
}

void QB2130FeatureImplementation::observeApplications() {
  if (!applications_.observe(featureDevice().foregroundApplications(), kTag, featureDevice().modelId(),
                             [this](const ForegroundApplication& application) {
                               frontmostApplicationDidChange(application.dictionary());
                             }))
    return;
  setupGlobalEventMonitor();
}

void QB2130FeatureImplementation::setupGlobalEventMonitor() {
  if (eventMonitor_) return;
  eventMonitor_ =
      featureDevice().featureServices().observeModifierFlags([this] { checkIfPhotoshopIsForegroundAppOrUnderCursor(); });
}

void QB2130FeatureImplementation::checkIfPhotoshopIsForegroundAppOrUnderCursor() {
  const bool under = featureDevice().featureServices().isPhotoshopUnderMouseCursor();
  corv::trace(kTag, 3, "Photoshop %s the mouse cursor (device 0x%08x)", under ? "IS UNDER" : "IS NOT UNDER",
              featureDevice().modelId());
  inPhotoshop_ = inPhotoshop_ || under;
}

void QB2130FeatureImplementation::frontmostApplicationDidChange(const plist::Dictionary& application) {
  const std::string path = application.getString("applicationPath");
  corv::trace(kTag, 3, "Frontmost app change: %s", path.c_str());
  corv::trace(kTag, 3, "-- the current foreground application is: %s", path.c_str());
  inPhotoshop_ = path.find(kPhotoshopPathPart) != std::string::npos;
  if (inPhotoshop_) {
    corv::trace(kTag, 3, "-- we are in Photoshop");
  } else if (featureDevice().featureServices().isPhotoshopUnderMouseCursor()) {
    corv::trace(kTag, 3, "-- our mouse cursor is over Photoshop");
    inPhotoshop_ = true;
  }
}

void QB2130FeatureImplementation::unObserveApplications() {
  if (!applications_.stop(kTag)) return;
  eventMonitor_.reset();
}
