// The device object's side of running tasks: its table of running stateful actions
// (RunningActionTable.h) ended at a screen lock, and the count that holds back switches of
// the frontmost application while a stateful action runs or a gesture asks for it; the
// switches are replayed after.

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Platform/runloop/RunLoop.h"

namespace {
constexpr const char* kTag = "QBDravikDevice";
}  // namespace

void QBDravikDevice::terminateAllRunningActions() {
  corv::trace(kTag, 2, "terminateAllRunningActions begin...");
  runningActions_.endAll();
  corv::trace(kTag, 2, "terminateAllRunningActions ...end.");
}

void QBDravikDevice::decrementForegroundDetectorEnabledCount() {
  --foregroundDetectorEnabledCount_;
  corv::trace(kTag, 3, "===> foreground detector enabled count: %d", foregroundDetectorEnabledCount_);
}

void QBDravikDevice::incrementForegroundDetectorEnabledCount() {
  ++foregroundDetectorEnabledCount_;
  corv::trace(kTag, 3, "===> foreground detector enabled count: %d", foregroundDetectorEnabledCount_);
  if (foregroundDetectorEnabledCount_ == 1 && observingApplications_ && pendingApplicationSwitch_) {
    corv::trace(kTag, 2, "===> pending frontmost application switch. Processing it now.");
    mainLoop().perform([weak = weak_from_this()] {
      const Pointer self = weak.lock();
      if (!self) return;
      corv::trace(kTag, 2, "===> reposting frontmost application switch on main runloop.");
      self->wiring_.foregroundApplications().postFrontApplicationSwitched();
    });
  } else if (foregroundDetectorEnabledCount_ >= 2) {
    corv::trace(kTag, 0, "===> MISMATCHED foreground detector enabled count: %d. Resetting it.",
                foregroundDetectorEnabledCount_);
    foregroundDetectorEnabledCount_ = 1;
  }
}

void QBDravikDevice::onGestureStartedDelayAppDetect(bool delayAppDetect) {
  if (delayAppDetect) decrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::onGestureEndedDelayAppDetect(bool delayAppDetect) {
  if (delayAppDetect) incrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::frontmostApplicationDidChangeContext(const plist::Dictionary& application, int context) {
  if (outsideSetupPass()) {
    // The profile switch writes the profile's settings to the device: one of its passes.
    std::weak_ptr<QBDravikDevice> weak = weak_from_this();
    setupPasses().requestPass([weak, application, context] {
      if (auto self = weak.lock()) self->frontmostApplicationDidChangeContext(application, context);
    });
    return;
  }
  if (foregroundDetectorEnabledCount_ < 1) {
    corv::trace(kTag, 0, "===> Gesture in progress. Can not process foreground application change.");
    pendingApplicationSwitch_ = true;
    return;
  }
  pendingApplicationSwitch_ = false;
  const plist::Value* pid = application.get("processIdentifier");
  frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(
      application.getString("applicationPath"), application.getString("bundleIdentifier"),
      pid ? static_cast<std::uint32_t>(pid->asInt64().value_or(0)) : 0, context);
}
