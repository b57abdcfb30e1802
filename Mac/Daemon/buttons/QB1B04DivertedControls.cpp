/*
 * Joins the key-change handler, the control configuration and the raw-wheel manager of one device
 * and passes calls between them. Connections and settings passes reach the configuration,
 * disconnection and removal the manager and the handler. The manager calls back through the
 * protocol overrides, which answer from the configuration or the handler. Raw wheel movement goes
 * out to the host with the wheel settings that the last effective settings pass left in wheel_.
 */
#include "Mac/Daemon/buttons/QB1B04DivertedControls.h"

#include "Mac/Daemon/buttons/SystemKeyRepeat.h"

namespace {
constexpr unsigned kHighResolutionMultiplier = 15;
}

// The header declares keys_ before configuration_, which takes a reference to it, so keys_ is
// built first and destroyed after it.
QB1B04DivertedControls::QB1B04DivertedControls(ControlsFeatureHost& host, runloop::RunLoop& loop, SystemKeyRepeat* systemRepeat)
    : host_(host),
      systemRepeat_(systemRepeat),
      keys_(host, loop, systemRepeat),
      configuration_(keys_),
      manager_(this, loop) {}

QB1B04DivertedControls::~QB1B04DivertedControls() = default;

void QB1B04DivertedControls::onConnected(DivertedControlsFeatureAccess* feature, bool settingsRetained) {
  configuration_.setFeature(feature);
  configuration_.onConnected(settingsRetained);
}

void QB1B04DivertedControls::onDisconnected() {
  manager_.reset();
  keys_.onDisconnected();
}

void QB1B04DivertedControls::onDeviceRemoved() {
  manager_.reset();
  keys_.onDeviceRemoved();
}

void QB1B04DivertedControls::setupDevice(const plist::Value& pidDict, const plist::Value& buttonTaskAssignments) {
  if (systemRepeat_) systemRepeat_->refresh();
  // A pass that changed nothing, or ran without a feature, returns nullopt; wheel_ then keeps its
  // earlier values, so scrolling goes on as before.
  if (auto wheel = configuration_.setupDevice(pidDict, buttonTaskAssignments)) wheel_ = *wheel;
}

bool QB1B04DivertedControls::isControlIDHasRawWheel(std::uint32_t controlId) {
  return configuration_.controlIDHasCapability(controlId, QB1B04ControlConfiguration::kCapabilityRawWheel);
}

bool QB1B04DivertedControls::isRawWheelTaskIDForControlID(std::uint32_t controlId) {
  return keys_.isRawWheelTaskIDForControlID(controlId);
}

bool QB1B04DivertedControls::isScrollForControlID(std::uint32_t controlId) { return keys_.isScrollForControlID(controlId); }

QB1B04DivertedControls::ControlIds QB1B04DivertedControls::lastKeyChangeControlIds() { return keys_.lastKeyChangeControlIds(); }

void QB1B04DivertedControls::onKeyChangePressButtonHandler(std::uint32_t controlId) {
  keys_.onKeyChangePressButtonHandler(controlId);
}

void QB1B04DivertedControls::onKeyChangeReleaseButtonHandler(std::uint32_t controlId) {
  keys_.onKeyChangeReleaseButtonHandler(controlId);
}

void QB1B04DivertedControls::onKeyChangeHandlerEnd(const ControlIds& report) { keys_.onKeyChangeHandlerEnd(report); }

void QB1B04DivertedControls::onRawWheelPeriodDy(bool highResolution, unsigned, std::int32_t dy) {
  // The period is not used. A high-resolution report is passed on with multiplier 15, any other
  // with 1, and dy itself goes through unscaled.
  host_.rawWheelScroll(wheel_.naturalScrolling, wheel_.scrollingSpeed, highResolution ? kHighResolutionMultiplier : 1,
                       dy);
}

void QB1B04DivertedControls::sendRawWheelUsageAnalytics(const RawWheelUsage& usage) {
  host_.rawWheelUsage(usage.positiveRotation, usage.negativeRotation, usage.usageDurationSeconds);
}
