#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"

#include <chrono>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/Utils/RecordedNoOps.h"

namespace {
constexpr const char* kTag = "Application";
}

std::optional<std::map<std::string, bool>> RecordedGesturePreferences::copy(const std::vector<std::string>&) {
  recordNoOp(kTag, "DockGesturePreferences.copy");
  return std::nullopt;
}

void RecordedGesturePreferences::set(const std::map<std::string, bool>&) {
  recordNoOp(kTag, "DockGesturePreferences.set");
}

QBSpreadPinchGestureSync109::~QBSpreadPinchGestureSync109() {
  corv::trace(kTag, 3, "QBSpreadPinchGestureSync109::dealloc");
  if (timer_) timer_->cancel();
}

void QBSpreadPinchGestureSync109::UpdateWithSpreadWithPinch(bool spread, bool pinch) {
  if (timer_ && timer_->active()) {
    corv::trace(kTag, 3, "spread/pinch settings still active... killing restore timer");
    timer_->cancel();
    timer_.reset();
    return;
  }
  if (timer_) {
    corv::trace(kTag, 3, "timer object still exists, but invalid");
    timer_.reset();
  }
  spreadChanged_ = false;
  pinchChanged_ = false;
  corv::trace(kTag, 3, "updating spread/pinch settings");
  const auto current = preferences_.copy({kShowDesktopGestureKey, kLaunchpadGestureKey});
  if (!current) {
    corv::trace(kTag, 3, "[_loadGlobalSettings] ERROR, requests failed");
    return;
  }
  const auto value = [&current](const char* key) {
    const auto found = current->find(key);
    return found != current->end() && found->second;
  };
  spreadEnabled_ = value(kShowDesktopGestureKey);
  pinchEnabled_ = value(kLaunchpadGestureKey);
  corv::trace(kTag, 3, "Current state of show desktop: %s", spreadEnabled_ ? "enabled" : "disabled");
  corv::trace(kTag, 3, "Current state of launchpad: %s", pinchEnabled_ ? "enabled" : "disabled");
  if (pinchEnabled_ != pinch) {
    corv::trace(kTag, 3, "...setting kDockGesturePreferences_Launchpad to %d", pinch);
    preferences_.set({{kLaunchpadGestureKey, pinch}});
    pinchChanged_ = true;
  }
  if (spreadEnabled_ != spread) {
    corv::trace(kTag, 3, "...setting kDockGesturePreferences_ShowDesktop to %d", spread);
    preferences_.set({{kShowDesktopGestureKey, spread}});
    spreadChanged_ = true;
  }
}

void QBSpreadPinchGestureSync109::RestoreAfter(double seconds) {
  if (timer_) {
    if (timer_->active()) {
      corv::trace(kTag, 3, "previous restore timer still active, killing it first");
      timer_->cancel();
    }
    timer_.reset();
  }
  if (!spreadChanged_ && !pinchChanged_) {
    corv::trace(kTag, 3, "no changes made to spread/pinch dock settings, so no restore needed");
    return;
  }
  if (seconds == 0.0) {
    corv::trace(kTag, 3, "timeInSeconds == 0.0, restoring dock parameters without a timer");
    timerFired();
    return;
  }
  corv::trace(kTag, 3, "[QBSpreadPinchGestureSync109 RestoreAfter: timeInSeconds = %g", seconds);
  corv::trace(kTag, 3, "-- setting up timer to restore spread/pinch settings");
  timer_ = loop_.addTimer(std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds)),
                          [this] { timerFired(); });
}

void QBSpreadPinchGestureSync109::timerFired() {
  corv::trace(kTag, 3, "dock restore spread/pinch settings timer fired!");
  if (spreadChanged_) {
    corv::trace(kTag, 3, "...setting kDockGesturePreferences_ShowDesktop to %d", spreadEnabled_);
    preferences_.set({{kShowDesktopGestureKey, spreadEnabled_}});
    spreadChanged_ = false;
  }
  if (pinchChanged_) {
    corv::trace(kTag, 3, "...setting kDockGesturePreferences_Launchpad to %d", pinchEnabled_);
    preferences_.set({{kLaunchpadGestureKey, pinchEnabled_}});
    pinchChanged_ = false;
  }
  if (timer_) {
    if (timer_->active()) timer_->cancel();
    timer_.reset();
  }
}

void QBSpreadPinchGestureSync109::cleanupTimer() {
  if (timer_ && timer_->active()) {
    corv::trace(kTag, 3, "Invalidating QBSpreadPinchGestureSync109 timer");
    timer_->cancel();
  }
  timer_.reset();
}

void QBSpreadPinchGestureSync109::deInit() {
  corv::trace(kTag, 3, "QBSpreadPinchGestureSync109::deInit");
  cleanupTimer();
}
