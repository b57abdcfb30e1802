/*
 * Turns the thumbwheel's rotation reports into start, movement and end events for one gesture
 * handler, chosen from the device settings or, failing that, from the plugin of the active
 * application. Reports pass through a small state machine that repairs inconsistent sequences
 * before anything reaches the handler. A stop is normally held back by a timer, so that a start
 * arriving in time continues the same gesture. Because of that delay, a settings change or a
 * disconnect first completes whatever is pending, while the handler that saw the gesture still
 * exists.
 */
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"

#include <cmath>
#include <cstdio>

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginDiscreteHandler.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginHandler.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace {
constexpr const char* kTag = QB2150FeatureImplementation::kClassName;
constexpr const char* kThumbwheelRatchetKey = "thumbwheel_ratchet";
constexpr const char* kThumbwheelFactorKey = "thumbwheel_factor";
constexpr const char* kDxMultiplierKey = "dxMultiplier";
constexpr int kDefaultThumbwheelFactor = 100;
constexpr int kUnknownEventType = 5;

std::string hexKey(const char* format, unsigned value) {
  // Room for the longest result: a negative task id cast to unsigned gives eight hex digits, 10
  // characters and the terminator.
  char key[16];
  std::snprintf(key, sizeof key, format, value);
  return key;
}

// A number of the assignment data as an integer (reals truncated); none when absent.
std::optional<std::int64_t> integerEntry(const plist::Value& data, const char* key) {
  const plist::Dictionary* entries = data.asDict();
  // Data that is no dictionary, such as an empty value, counts as having no entry.
  const plist::Value* value = entries ? entries->get(key) : nullptr;
  if (!value) return std::nullopt;
  return value->readInteger();
}
}  // namespace

// The names are indexed by the raw status, so 2 gives ACTIVE; a value outside 0 to 3 gives UNKNOWN
// instead of reading past the table.
const char* QB2150FeatureImplementation::rotationStatusString(int status) {
  static const char* const kNames[] = {"INACTIVE", "START", "ACTIVE", "STOP"};
  return status >= 0 && status < 4 ? kNames[status] : "UNKNOWN";
}

QB2150FeatureImplementation::QB2150FeatureImplementation(QBDravikDevice& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "There are %d instances of QB2150FeatureImplementation.", liveInstances().load());
}

QB2150FeatureImplementation::~QB2150FeatureImplementation() {
  // The timer's callback captures this object, so it has to be cancelled first. The handler then
  // goes before the gesture device it was given a pointer to, which is destroyed later as a
  // member.
  cancelEndTimer();
  lastActiveGesture_ = nullptr;
  activeGesture_.reset();
  deInit();
}

// Created on first use and kept, because the handlers are built with this raw pointer.
GestureDevice* QB2150FeatureImplementation::gestureDevice() {
  if (!gestureDevice_)
    gestureDevice_ = std::make_unique<DravikGestureDevice>(dravikDevice(), dravikDevice().mainLoop());
  return gestureDevice_.get();
}

std::optional<plist::Dictionary> QB2150FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyHorizontalDirectionNatural, true}};
}

void QB2150FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (!subscribeListener()) return;
  std::uint16_t nativeRes = 0, divertedRes = 0, timeUnit = 0;
  vurov::IIFeature2150Thumbwheel::Direction direction{};
  bool flags[4] = {};
  if (feature()->GetThumbwheelInfo(&nativeRes, &divertedRes, &direction, &flags[0], &flags[1], &flags[2], &flags[3],
                                   &timeUnit)) {
    // Stored only when the query succeeded; a failed one leaves the earlier values in place. The
    // time unit is what later turns time stamps into milliseconds.
    divertedRes_ = divertedRes;
    timeUnitInUs_ = timeUnit;
  }
}

void QB2150FeatureImplementation::onDisconnected() {
  unsubscribeListener();
  // Must come before completeGestureInProgress: with START or ACTIVE still here, that method would
  // take the wheel as turning and leave the app-detection delay for a coming STOP to end, and
  // after a disconnect none is expected.
  filteredRotationStatus_ = kInactive;
  lastRotationStatus_ = kInactive;
  completeGestureInProgress();
  // The host's acceleration state of this thumbwheel goes with the connection.
  featureDevice().pluginHost().DeviceDisconnected(dravikDevice().modelId(), dravikDevice().unitId());
}

void QB2150FeatureImplementation::onDeviceRemoved() {
  corv::trace(kTag, 3, "QB2150FeatureImplementation::onDeviceRemoved begin...");
  onDisconnected();
  corv::trace(kTag, 3, "QB2150FeatureImplementation::onDeviceRemoved ...end.");
}

void QB2150FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int context) {
  // Done even if no setting turns out to have changed, and before the handler may be replaced
  // below, so that the end goes to the handler that saw the start.
  completeGestureInProgress();
  if (!needSetupDeviceForKeysInDictionary(
          {kDaemonKeyControlIDPreferences, kDaemonKeyHorizontalDirectionNatural, kDaemonKeyThumbwheelSensitivity},
          deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2150 settings have changed. No need to apply settings to the device");
    return;
  }
  obtainCurrentThumbwheelGesture(deviceSettings);
  if (activeGesture_) activeGesture_->setupDevicePidDictContext(gestureDevice(), deviceSettings, context);
  // Without the feature the handler is still chosen and set up; only the write to the device is
  // skipped.
  if (!feature()) return;
  corv::trace(kTag, 3, "-- thumbwheel direction: %s",
              deviceSettings.getBool(kDaemonKeyHorizontalDirectionNatural, true) ? "NATURAL" : "STANDARD");
  // Always inverted: the handlers apply the user's direction.
  writeSucceeded(feature()->SetThumbwheelReporting(vurov::IIFeature2150Thumbwheel::Diverted, true),
                 "SetThumbwheelReporting");
}

void QB2150FeatureImplementation::obtainCurrentThumbwheelGesture(const plist::Dictionary& settings) {
  const plist::Dictionary* controls = settings.getDict(kDaemonKeyControlIDPreferences);
  const plist::Dictionary* entry = controls ? controls->getDict(hexKey("0x%04x", kThumbwheelControlId)) : nullptr;
  const plist::Value* assigned = entry ? entry->get(kDaemonKeyCurrentAssignment) : nullptr;
  // A missing assignment or one that is no integer becomes task 0.
  const auto taskId = static_cast<std::int32_t>(assigned ? assigned->readInteger().value_or(0) : 0);

  // A handler whose id still matches is kept, with its state. lastActiveGesture_ points into
  // activeGesture_ without owning it, so it is cleared before the handler is destroyed.
  if (activeGesture_ && activeHandlerId_ != taskId) {
    if (lastActiveGesture_ == activeGesture_.get()) lastActiveGesture_ = nullptr;
    activeGesture_.reset();
  }
  if (!activeGesture_) {
    activeGesture_ =
        featureDevice().gestureHandlers().newHandlerImplementationWithDravikDevice(taskId, gestureDevice());
    activeHandlerId_ = taskId;
  }
  const plist::Dictionary* allData = entry ? entry->getDict(kDaemonKeyAssignmentData) : nullptr;
  // The data is filed under the task id in hex: task 157 is looked up as "0x9d".
  const plist::Value* data = allData ? allData->get(hexKey("0x%02x", static_cast<unsigned>(taskId))) : nullptr;
  // Reached when the factory has no handler for the task. If the plugin gives none either,
  // activeGesture_ stays null and the next settings pass tries again, perhaps with another active
  // application.
  if (!activeGesture_) obtainPluginThumbwheelHandler(taskId, dravikDevice().currentActiveApplicationPath(), data);
  currentAssignmentData_ = activeGesture_ && data ? *data : plist::Value();
}

// Leaves activeGesture_ null when the path, the plugin or the task name is missing. Otherwise zero
// ratchets gives the continuous plugin handler, and a nonzero count a discrete one: the handler
// whose id the manifest names, or else the plugin's own. The id stored is that of the handler, not
// of the task, so where the two differ the next settings pass builds the handler anew and reads
// ratchets and factor again.
void QB2150FeatureImplementation::obtainPluginThumbwheelHandler(std::int32_t taskId, const std::string& profilePath,
                                                               const plist::Value* data) {
  if (profilePath.empty()) {
    corv::trace(kTag, 3, "-- we don't have a plugin for this path.");
    return;
  }
  QBPluginHost& host = featureDevice().pluginHost();
  const auto plugin = host.HasPluginWithExecutablePath(profilePath);
  if (!plugin) {
    corv::trace(kTag, 0, "-- could not find plugin metadata for %s", profilePath.c_str());
    return;
  }
  const std::uint32_t modelId = dravikDevice().modelId();
  const std::string taskName = host.TaskNameForTaskId(plugin->guid, modelId, taskId);
  if (taskName.empty()) return;
  const plist::Value none;
  const plist::Value& entries = data ? *data : none;
  const auto ratchets = static_cast<int>(integerEntry(entries, kThumbwheelRatchetKey).value_or(0));
  if (ratchets == 0) {
    activeGesture_ = std::make_unique<QB2150ThumbwheelPluginHandler>(gestureDevice(), taskName);
    activeHandlerId_ = QB2150ThumbwheelPluginHandler::handlerID();
    return;
  }
  const auto factor = static_cast<int>(integerEntry(entries, kThumbwheelFactorKey).value_or(kDefaultThumbwheelFactor));
  char subId[48];
  // For task 157 the manifest key is "[mac_id=157] mac_subid".
  std::snprintf(subId, sizeof subId, "[mac_id=%d] mac_subid", taskId);
  const auto named = host.ManifestIntValue("tools.json", modelId, plugin->guid, {"tasks", subId});
  if (named) {
    const auto handlerId = static_cast<std::int32_t>(*named);
    activeGesture_ =
        featureDevice().gestureHandlers().newHandlerImplementationWithDravikDevice(handlerId, gestureDevice());
    activeHandlerId_ = handlerId;
    // The cast gives null both for a handler that is not discrete and when the factory returned
    // none, so neither needs a check of its own.
    if (auto* discrete = dynamic_cast<QBGestureHandlerDiscreteBase*>(activeGesture_.get())) {
      discrete->maxRatchets = ratchets;
      discrete->additionalSensitivityFactorPercent = factor;
    }
    return;
  }
  activeGesture_ = std::make_unique<QB2150ThumbwheelPluginDiscreteHandler>(gestureDevice(), taskName, ratchets, factor);
  activeHandlerId_ = QB2150ThumbwheelPluginDiscreteHandler::handlerID();
}

void QB2150FeatureImplementation::onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(
    int rotation, unsigned timeStamp, int status, bool touch, bool proxy, bool singleTap) {
  // Microseconds per unit times units, cut to whole milliseconds: a unit of 500 with time stamp 31
  // gives 15. The product is formed in 64 bits because 65535 * 65535 does not fit an int.
  const int period = static_cast<int>(static_cast<std::int64_t>(timeUnitInUs_) * timeStamp / 1000);
  const int last = lastRotationStatus_;
  corv::trace(kTag, 4, "-- thumbwheel %s (last %s): rotation %d, period %d ms, touch %d, proxy %d, single tap %d",
              rotationStatusString(status), rotationStatusString(last), rotation, period, touch, proxy, singleTap);
  // The inconsistent pairs are tested before the plain statuses. Otherwise an ACTIVE straight
  // after INACTIVE would reach the handler as a movement without a start.
  if (status == kInactive && last == kActive) {
    corv::trace(kTag, 1, "Inconsistent transition from ACTIVE to INACTIVE. Consider this a STOP.");
    stopPath(last, period, rotation);
  } else if (status == kActive && last == kInactive) {
    corv::trace(kTag, 1, "Inconsistent transition from INACTIVE to ACTIVE. Consider this a START.");
    startPath(period, rotation);
  } else if (status == kStart && last == kStart) {
    corv::trace(kTag, 1, "Inconsistent double START reporting. Ignoring this report.");
  } else if (status == kStop && last == kStop) {
    corv::trace(kTag, 1, "Inconsistent double STOP reporting. Ignoring this report.");
  } else if (status == kStop) {
    stopPath(last, period, rotation);
  } else if (status == kActive) {
    scheduledGestureWithRotationStatusPeriodRotation(kActive, period, rotation);
    lastRotationStatus_ = kActive;
  } else if (status == kStart) {
    startPath(period, rotation);
  } else {
    // Only remembered, as for INACTIVE after STOP. A pending end is not touched, so a START that
    // follows in time still continues the gesture.
    lastRotationStatus_ = status;
  }
}

void QB2150FeatureImplementation::startPath(int period, int rotation) {
  if (endGesturePending()) {
    // The gesture goes on: no end, and no new start for the handler.
    cancelEndTimer();
  } else {
    // stopPath takes any held timer for an end already on its way, so a spent one must not stay.
    endTimer_.reset();
    scheduledGestureWithRotationStatusPeriodRotation(kStart, period, rotation);
  }
  // Also set when an ACTIVE report was taken as the start; a START right after it is then ignored
  // as a double.
  lastRotationStatus_ = kStart;
}

void QB2150FeatureImplementation::stopPath(int lastStatus, int period, int rotation) {
  lastRotationStatus_ = kStop;
  if (endTimer_) {
    if (!endTimer_->active()) {
      corv::trace(kTag, 0, "-- a spent end-of-gesture timer was still held");
      endTimer_.reset();
    }
    return;
  }
  // For START, ACTIVE, STOP and a new START within the delay, the handler sees one start and no
  // end in between; the end follows once a later STOP is left alone for the whole delay.
  if (lastStatus == kStart || lastStatus == kActive) {
    if (refusesDelayedTermination()) {
      scheduledGestureWithRotationStatusPeriodRotation(kStop, period, rotation);
      return;
    }
    // Keeps the stop report's values, as the timer's callback gets none.
    pendingEnd_ = PendingEnd{kStop, period, rotation};
    endTimer_ = dravikDevice().mainLoop().addTimer(kEndGestureDelay, [this] { onThumbwheelEndGestureTimerFired(); });
  } else if (lastStatus == kInactive || lastStatus == kStop) {
    corv::trace(kTag, 1,
                "-- Received rotation stop, but we were NOT in a gesture in the first place. Most likely inconsistency "
                "in FW reports.");
    corv::trace(kTag, 1, "-- Ignoring this report.");
  }
}

// Only an explicit false refuses the delay. No handler, no such property or a value that is no
// boolean all let the stop wait.
bool QB2150FeatureImplementation::refusesDelayedTermination() const {
  if (!activeGesture_) return false;
  const plist::Value properties = activeGesture_->gestureProperties();
  const plist::Dictionary* entries = properties.asDict();
  const plist::Value* allow = entries ? entries->get("allowDelayedTermination") : nullptr;
  return allow && !allow->readBool().value_or(true);
}

// Leaves pendingEnd_ as it is: whoever cancels decides whether the end is dropped, as when the
// gesture goes on, or delivered at once.
void QB2150FeatureImplementation::cancelEndTimer() {
  if (endTimer_) endTimer_->cancel();
  endTimer_.reset();
}

void QB2150FeatureImplementation::onThumbwheelEndGestureTimerFired() {
  const PendingEnd end = pendingEnd_;
  // Released before the end is passed on, so that code run by the handler no longer finds an end
  // pending.
  endTimer_.reset();
  scheduledGestureWithRotationStatusPeriodRotation(end.status, end.period, end.dx);
}

void QB2150FeatureImplementation::scheduledGestureWithRotationStatusPeriodRotation(int status, int period,
                                                                                  int rotation) {
  // The status last passed on, as opposed to lastRotationStatus_, the one last reported. During
  // the delay the latter is STOP while this is still START or ACTIVE.
  if (status != filteredRotationStatus_) filteredRotationStatus_ = status;
  int eventType = kUnknownEventType;
  switch (status) {
    case kStart:
      eventType = gesturetype::kStart;
      // Paired with the call made on STOP below. Both happen even without a handler.
      dravikDevice().onGestureStartedDelayAppDetect(true);
      break;
    case kActive:
      eventType = gesturetype::kMovement;
      break;
    case kStop:
      eventType = gesturetype::kEnd;
      break;
    default:
      break;
  }
  if (activeGesture_) {
    // Without the entry the rotation passes unchanged; a multiplier of 3 turns a rotation of -4
    // into a dx of -12.
    const auto multiplier = integerEntry(currentAssignmentData_, kDxMultiplierKey).value_or(1);
    activeGesture_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
        0, gestureid::kThumbwheel, eventType, period, static_cast<int>(multiplier * rotation), 0, 0, 0,
        currentAssignmentData_);
    // Remembered so that completeGestureInProgress can stop this handler if no STOP is passed on
    // first.
    lastActiveGesture_ = activeGesture_.get();
  }
  if (status == kStop) {
    dravikDevice().onGestureEndedDelayAppDetect(true);
    lastActiveGesture_ = nullptr;
  }
}

// A pending end is delivered at once with its stored values, which also clears lastActiveGesture_,
// and nothing is left to do. Without one, the handler that got the last event is told to stop.
void QB2150FeatureImplementation::completeGestureInProgress() {
  if (endGesturePending()) {
    const PendingEnd end = pendingEnd_;
    cancelEndTimer();
    scheduledGestureWithRotationStatusPeriodRotation(end.status, end.period, end.dx);
    lastActiveGesture_ = nullptr;
  }
  if (!lastActiveGesture_) return;
  lastActiveGesture_->stopPendingGesture();
  // While the wheel still turns, the app-detection delay is left in place, since the STOP to come
  // ends it.
  if (filteredRotationStatus_ != kStart && filteredRotationStatus_ != kActive)
    dravikDevice().onGestureEndedDelayAppDetect(true);
  else
    corv::trace(kTag, 1, "Thumwheel rotation in progress.");
  lastActiveGesture_ = nullptr;
}

void QB2150FeatureImplementation::onThumbwheelReportingChangedWithSoftwareIdReportingModeInvertDirection(
    unsigned softwareId, int reportingMode, bool invert) {
  corv::trace(kTag, 3, "-- thumbwheel reporting changed by software id %u: mode %d, invert %d", softwareId,
              reportingMode, invert ? 1 : 0);
}
