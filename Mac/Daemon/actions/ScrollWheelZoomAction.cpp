#include "Mac/Daemon/actions/ScrollWheelZoomAction.h"

#include <chrono>
#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/AppleScriptRunner.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/runloop/RunLoop.h"

namespace {

constexpr const char* kTag = "QBScrollWheelZoomAction";
constexpr std::int64_t kOptionUsage = 226;
constexpr int kStartThreshold = 5;
constexpr int kLowResolutionFactor = 8;
constexpr double kScalePerStep = 0.0125;
constexpr unsigned kExpand = 16, kContract = 32;
constexpr int kBegin = 1, kChange = 2, kEnd = 4;

}  // namespace

QBScrollWheelZoomAction::QBScrollWheelZoomAction(const ActionContext& context) : QBPostingActionBase(context) {}

QBScrollWheelZoomAction::~QBScrollWheelZoomAction() { giveWheelBack(); }

std::uint64_t QBScrollWheelZoomAction::timeInNanoseconds() const {
  const auto now = context_.loop.now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void QBScrollWheelZoomAction::injectZoom(int state, unsigned swipeMask, double scale) {
  if (!injector_) return;
  const std::uint64_t now = timeInNanoseconds();
  injector_->InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(now, now, {}, 0, state,
                                                                                               swipeMask, scale, 0, 0);
}

void QBScrollWheelZoomAction::redirect(QBDravikDevice* device) {
  if (!device) return;
  if (auto* wheel = dynamic_cast<QB2121FeatureImplementation*>(device->getFeatureImplementationForFeatureID(0x2121))) {
    wheel2121_ = wheel;
    wheel->swizzleWheelHandler(this);
  } else if (auto* ratchet =
                 dynamic_cast<QB2130FeatureImplementation*>(device->getFeatureImplementationForFeatureID(0x2130))) {
    wheel2130_ = ratchet;
    ratchet->swizzleWheelHandler(this);
  } else {
    corv::trace(kTag, 2, "-- the device has no wheel to zoom with");
    return;
  }
  device_ = device->weak_from_this();
  deviceTracked_ = !device_.expired();
}

// The wheel goes back only while its device object lives (the object owns the wheel) and
// only when it is still ours.
void QBScrollWheelZoomAction::giveWheelBack() {
  if (!redirecting()) return;
  if (!deviceTracked_ || !device_.expired()) {
    if (wheel2121_ && wheel2121_->swizzledWheelHandler() == this) wheel2121_->swizzleWheelHandler(nullptr);
    if (wheel2130_ && wheel2130_->swizzledWheelHandler() == this) wheel2130_->swizzleWheelHandler(nullptr);
  }
  wheel2121_ = nullptr;
  wheel2130_ = nullptr;
  device_.reset();
  deviceTracked_ = false;
}

void QBScrollWheelZoomAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device,
                                                            bool pressed, std::int32_t controlId) {
  corv::trace(kTag, 3, "[QBScrollWheelZoomAction executeActionKeyPressWithData] pressed = %d", pressed ? 1 : 0);
  if (pressed) {
    ctrlID_ = controlId;
    // Photoshop is asked through the services of the device whose wheel zooms; without a
    // device there is no wheel to zoom with, nor one to scroll finely.
    if (device && device->featureServices().isPhotoshopUnderMouseCursor()) {
      corv::trace(kTag, 3,
                  "-- mouse cursor is over Photoshop. Using Opt + Scroll wheel to ensure zooming around cursor "
                  "position.");
      corv::trace(kTag, 3, "-- starting Zoom with Scroll Wheel Photoshop mode.");
      photoshopMode_ = true;
    }
    if (photoshopMode_) return executePhtoshopActionKeyPressWithData(data, device, true, controlId);
    sigmaY_ = 0;
    gestureStarted_ = false;
    lowPassFilter_.Clear();
    injector_ = context_.injectors.newInjectorWithUnitWidthHeightLogger(1.0, 1.0, 1.0, nullptr);
    redirect(device);
    return;
  }
  if (photoshopMode_) return executePhtoshopActionKeyPressWithData(data, device, false, controlId);
  if (gestureStarted_) {
    corv::trace(kTag, 3, "-- gesture ends");
    gestureStarted_ = false;
    injectZoom(kEnd, kExpand, 0);
  } else {
    corv::trace(kTag, 3, "-- user released button, but zoom gesture never started");
  }
  giveWheelBack();
  injector_.reset();
}

void QBScrollWheelZoomAction::executePhtoshopActionKeyPressWithData(const AssignmentData&, QBDravikDevice* device,
                                                                    bool pressed, std::int32_t) {
  corv::trace(kTag, 3, "[QBScrollWheelZoomAction executePhtoshopActionKeyPressWithData] pressed = %d", pressed ? 1 : 0);
  AppleScriptRunner::PostModifiersPostUp(injector(), {kOptionUsage}, !pressed);
  QBFeatureImplementationProtocol* wheel = nullptr;
  if (device) {
    wheel = device->getFeatureImplementationForFeatureID(0x2121);
    if (!wheel) wheel = device->getFeatureImplementationForFeatureID(0x2130);
  }
  if (auto* highResolution = dynamic_cast<QB2121FeatureImplementation*>(wheel))
    highResolution->setForcePhotoshopZoomMode(pressed);
  else if (auto* ratchet = dynamic_cast<QB2130FeatureImplementation*>(wheel))
    ratchet->setForcePhotoshopZoomMode(pressed);
  if (!pressed) {
    corv::trace(kTag, 3, "-- ending Zoom with Scroll Wheel Photoshop mode.");
    photoshopMode_ = false;
  }
}

void QBScrollWheelZoomAction::onWheelMovementPeriodDeltaVDeltaH(bool highResolution, std::uint32_t, int deltaV,
                                                                int deltaH) {
  corv::trace(kTag, 3, "[QBScrollWheelZoomAction onWheelMovement resolution = %d, dH = %d, dV = %d",
              highResolution ? 1 : 0, deltaH, deltaV);
  const int d = highResolution ? deltaV : kLowResolutionFactor * deltaV;
  sigmaY_ += d;
  int phase;
  if (gestureStarted_) {
    phase = kChange;
    corv::trace(kTag, 3, "-- gesture continues");
  } else if (d != 0 && std::abs(sigmaY_) >= kStartThreshold) {
    gestureStarted_ = true;
    phase = kBegin;
    corv::trace(kTag, 3, "-- gesture has started");
  } else {
    return;
  }
  const double scale = lowPassFilter_.Filter(static_cast<double>(d)) * kScalePerStep;
  injectZoom(phase, d >= 0 ? kExpand : kContract, scale);
}

void QBScrollWheelZoomAction::onWheelMovementDeltaVDeltaH(int deltaV, int deltaH) {
  onWheelMovementPeriodDeltaVDeltaH(false, 1, deltaV, deltaH);
}

const ActionClassRows& scrollWheelZoomActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBScrollWheelZoomAction>(), 50},
  };
  return rows;
}
