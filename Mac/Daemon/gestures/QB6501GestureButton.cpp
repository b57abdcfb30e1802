/*
 * Decides which of the device's gestures the software takes over and routes their reports to
 * handlers. onConnected() reads the gesture list and units; setupDevice() then turns the settings
 * into a divert plan and handlers, and needs that list filled first. Each report enters through
 * the event method, which may hold back a thumbwheel end, and leaves through deliver(), which
 * picks the handler and scales the values. lastActiveGesture_ is a plain pointer to an owned
 * handler, so completeGestureInProgress() must clear it before handlers are replaced.
 */
#include "Mac/Daemon/gestures/QB6501GestureButton.h"

#include <chrono>
#include <cstdlib>
#include <set>

#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/QB6501Enums.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

using gesturelog::LogLevel;
using namespace std::chrono_literals;

namespace {

constexpr const char* kTag = "QB6501FeatureImplementation";
// Only these settings count when setupDevice() decides whether anything changed, so a handler that
// depends on another key would not see a change of that key alone.
const char* const kSetupKeys[] = {"controlIDPreferences", "horizontalDirectionNatural", "scrollDirectionNatural",
                                  "thumbwheelSensitivity"};

// Makes lower-case keys: 0xFF01 with 4 digits gives "0xff01", and 5 with any other digit count
// gives "0x05". The width is a minimum, so larger values aren't cut.
std::string hexKey(std::int64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, digits == 4 ? "0x%04llx" : "0x%02llx", static_cast<unsigned long long>(value));
  return text;
}

bool alwaysDiverted(std::uint32_t id) {
  return id == QB6501GestureButton::kScroll2FingerStateless || id == QB6501GestureButton::kThumbwheel ||
         id == QB6501GestureButton::kTwoFingersPresent;
}

}  // namespace

QB6501GestureButton::QB6501GestureButton(GestureDevice& device, runloop::RunLoop& loop,
                                         const QBGestureHandlerFactory& handlers)
    : device_(device), loop_(loop), handlers_(handlers) {}

// The timer's callback holds this, so the timer must not outlive the button. An end still pending
// is dropped, not delivered.
QB6501GestureButton::~QB6501GestureButton() { killThumbwheelTimer(); }

void QB6501GestureButton::setThumbwheelSpeed(std::int64_t speed) {
  thumbwheelSpeed_ = speed == 0 ? kDefaultThumbwheelSpeed : speed;
}

// Reads a spec as a 16-bit number, high byte first: bytes 0x1F and 0x40 give 8000, which as a
// period in microseconds becomes 8 ms. With no feature, a failed read or fewer than two bytes the
// result is nullopt, and callers keep the value they have.
std::optional<int> QB6501GestureButton::specValue(std::uint32_t specId) {
  if (!feature_) return std::nullopt;
  const auto bytes = feature_->getSpec(specId);
  if (!bytes || bytes->size() < 2) return std::nullopt;
  return ((*bytes)[0] << 8) | (*bytes)[1];
}

void QB6501GestureButton::onConnected(bool settingsRetained) {
  // Without retained settings the caches no longer describe the device. Dropping them makes
  // diverts go out again and makes the next setupDevice() apply even unchanged settings.
  if (!settingsRetained) {
    appliedKeys_.reset();
    divertCache_.clear();
  }
  if (!feature_) return;
  // The list is kept over reconnects and ends at the first index without info. If even index 0
  // gave nothing, it is still empty and the next connect tries again.
  if (gestures_.empty()) {
    for (unsigned index = 0;; ++index) {
      auto gesture = feature_->getGestureInfo(index);
      if (!gesture) break;
      gesturelog::line(LogLevel::Info, kTag, "  -- gesture ID: %d (%s) at index: %d", gesture->id,
                       QB6501Enums::getGestureNameFromId(gesture->id), index);
      gestures_.push_back(std::move(*gesture));
    }
  }
  if (!settingsRetained) {
    for (unsigned index = 0; index < gestures_.size(); ++index) {
      if (alwaysDiverted(gestures_[index].id)) divertDiverted(index, true);
    }
  }
  for (const auto& gesture : gestures_) {
    if (gesture.id != kScroll2FingerStateless) continue;
    for (const auto& spec : gesture.specs) {
      if (spec.kind != 3) continue;
      if (auto value = specValue(spec.specId)) {
        gesturelog::line(LogLevel::Info, kTag, "periodInMicroseconds = %d", *value);
        periodUnitMs_ = *value / 1000;
      }
    }
  }
  // The resolution starts from its default on each connect, while the period unit keeps its last
  // value unless a nonzero spec replaces it.
  thumbwheelResolution_ = 24;
  for (const auto& gesture : gestures_) {
    if (gesture.id != kThumbwheel) continue;
    for (const auto& spec : gesture.specs) {
      auto value = spec.kind == 3 || spec.kind == 4 ? specValue(spec.specId) : std::nullopt;
      if (!value || *value == 0) continue;
      if (spec.kind == 4) thumbwheelResolution_ = *value;
      if (spec.kind == 3) thumbwheelPeriodUnits_ = *value / 1000;
    }
  }
}

void QB6501GestureButton::onDisconnected() { completeGestureInProgress(); }
void QB6501GestureButton::onDeviceRemoved() { completeGestureInProgress(); }

// Sends a divert only if it differs from the cached state. A failed one isn't cached, so the next
// call tries again.
bool QB6501GestureButton::divertDiverted(unsigned index, bool diverted) {
  auto cached = divertCache_.find(index);
  if (cached != divertCache_.end() && cached->second == diverted) return true;
  if (!feature_ || !feature_->divert(index, diverted)) return false;
  divertCache_[index] = diverted;
  return true;
}

// Negative numbers are refused before the casts, which would turn -1 into a huge index. Nothing is
// cached here, unlike for diverts.
bool QB6501GestureButton::enableGestureIndexGroupIndexEnabled(int index, int group, bool enabled) {
  if (index < 0 || group < 0 || !feature_) return false;
  return feature_->enable(static_cast<unsigned>(index), enabled, static_cast<unsigned>(group));
}

int QB6501GestureButton::gestureIdFromIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(gestures_.size())) return -1;
  return static_cast<int>(gestures_[index].id);
}

int QB6501GestureButton::gestureIndexFromId(std::uint32_t id) const {
  for (size_t i = 0; i < gestures_.size(); ++i) {
    if (gestures_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

QBGestureHandlerBase* QB6501GestureButton::handlerForGestureId(std::uint32_t id) const {
  auto it = gestureIdToHandler_.find(id);
  return it == gestureIdToHandler_.end() ? nullptr : it->second.get();
}

void QB6501GestureButton::setupDevice(const plist::Dictionary& settings, int context) {
  // This comes first because lastActiveGesture_ may point at a handler replaced below. It also
  // means that a running gesture ends even when no setting has changed.
  completeGestureInProgress();
  plist::Dictionary keys;
  for (const char* key : kSetupKeys) {
    if (const plist::Value* value = settings.get(key)) keys.set(key, *value);
  }
  if (appliedKeys_ && *appliedKeys_ == keys) {
    gesturelog::line(LogLevel::Info, kTag, "-- no 6501 settings have changed. No need to apply settings to the device");
    return;
  }
  appliedKeys_ = keys;
  const QBGestureHandlerFactory& factory = handlers_;
  const plist::Dictionary* preferences = settings.getDict("controlIDPreferences");

  // The thumbwheel's handler.
  const plist::Dictionary* wheel = preferences ? preferences->getDict(hexKey(0xFF01, 4)) : nullptr;
  const auto wheelTask = static_cast<std::int32_t>(wheel ? wheel->getInteger("currentAssignment") : 0);
  // The wheel's handler is rebuilt only for a different task, so it keeps its state over other
  // changes. If the factory made none last time, it is asked again.
  if (!thumbwheelHandler_ || lastActiveThumbwheelGestureHandlerID_ != wheelTask) {
    thumbwheelHandler_ = factory.newHandlerImplementationWithDravikDevice(wheelTask, &device_);
    lastActiveThumbwheelGestureHandlerID_ = wheelTask;
  }
  if (thumbwheelHandler_) thumbwheelHandler_->setupDevicePidDictContext(&device_, settings, context);

  // Divert plan: the always-diverted gestures, and the gestures of buttons that carry the
  // gesture-button task as a remap.
  std::map<unsigned, bool> plan;
  // Each index gets an entry, false unless the gesture is always diverted, so a button that has
  // lost the gesture-button task is actively given back to the device.
  for (unsigned index = 0; index < gestures_.size(); ++index) plan[index] = alwaysDiverted(gestures_[index].id);
  // deliver() and requestCancelWithGestureIndex() look here before using a button gesture's
  // handler, so an unlisted index gets no calls even if gestureIdToHandler_ still holds a handler
  // for it.
  gestureIndexToTaskId_.clear();
  const auto properties = device_.deviceProperties();
  const plist::Dictionary* taskTypes = properties ? properties->getDict("buttonTaskAssignments") : nullptr;
  std::set<std::int64_t> gestureButtons;
  if (preferences) {
    for (const auto& [key, value] : *preferences) {
      const plist::Dictionary* entry = value.asDict();
      if (!entry || key.size() < 3) continue;
      // The number follows a two-character prefix: "0x00c3" gives 195, which belongs to the
      // gesture with ID 10195.
      const std::int64_t control = std::strtoll(key.c_str() + 2, nullptr, 16);
      const std::int64_t current = entry->getInteger("currentAssignment");
      const plist::Dictionary* assignments = entry->getDict("assignments");
      if (!assignments || current != kGestureButtonTask) continue;
      for (const auto& [assignmentKey, unused] : *assignments) {
        // The current task must be among the entry's own assignments and be a remap in the device
        // properties. The task is compared as a number, but looked up in taskTypes by the key's
        // exact text.
        if (assignmentKey.size() < 3 || std::strtoll(assignmentKey.c_str() + 2, nullptr, 16) != current) continue;
        const plist::Dictionary* type = taskTypes ? taskTypes->getDict(assignmentKey) : nullptr;
        if (!type || type->getString("type") != "remap") continue;
        gesturelog::line(LogLevel::Info, kTag,
                         "    -- control: %s is remapped to %s (task %s) supports a mouse gesture.",
                         entry->getString("name").c_str(), type->getString("targetControlID").c_str(), "GestureButton");
        gestureButtons.insert(control);
        for (unsigned index = 0; index < gestures_.size(); ++index) {
          if (gestures_[index].id == 10000 + control) {
            plan[index] = true;
            gestureIndexToTaskId_[index] = kGestureButtonTask;
          }
        }
      }
    }
    // With the gesture buttons known, the entries that name one as their source tell which task
    // each gesture ID runs. A missing source reads as -1, so it isn't taken for control 0.
    for (const std::int64_t button : gestureButtons) {
      for (const auto& [key, value] : *preferences) {
        const plist::Dictionary* entry = value.asDict();
        if (!entry || entry->getInteger("sourceControlID", -1) != button) continue;
        const auto handlerId = static_cast<std::int32_t>(entry->getInteger("currentAssignment"));
        const auto gestureId = static_cast<std::uint32_t>(entry->getInteger("gestureID"));
        gesturelog::line(LogLevel::Info, kTag, "Setting mapping of gesture ID: %d to taskID: %d", gestureId, handlerId);
        auto handler = factory.newHandlerImplementationWithDravikDevice(handlerId, &device_);
        if (!handler) continue;
        handler->setupDevicePidDictContext(&device_, settings, context);
        // This destroys the ID's earlier handler. lastActiveGesture_ was cleared at the top, so it
        // isn't left pointing at it.
        gestureIdToHandler_[gestureId] = std::move(handler);
      }
    }
  }
  for (const auto& [index, divert] : plan) {
    gesturelog::line(LogLevel::Info, kTag,
                     divert ? "    -- diverting gesture ID: %d (%s) at index: %d"
                            : "    -- undiverting gesture ID: %d (%s) at index: %d",
                     gestures_[index].id, QB6501Enums::getGestureNameFromId(gestures_[index].id), index);
    divertDiverted(index, divert);
  }
}

// Leaves pendingEnd_ alone: the caller has to deliver or drop it.
void QB6501GestureButton::killThumbwheelTimer() {
  if (thumbwheelEndTimer_) thumbwheelEndTimer_->cancel();
  thumbwheelEndTimer_.reset();
}

void QB6501GestureButton::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned id,
                                                                           int eventType, unsigned period, int dx,
                                                                           int dy, int dist, int angle) {
  const int wheelIndex = gestureIndexFromId(kThumbwheel);
  const bool isWheel = wheelIndex >= 0 && static_cast<int>(index) == wheelIndex;
  gesturelog::line(LogLevel::Trace, kTag, "gesture %d (%s) type %d period %d ms dx %d dy %d", index,
                   QB6501Enums::getGestureNameFromId(id), eventType, static_cast<int>(period) * thumbwheelPeriodUnits_,
                   dx, dy);
  switch (eventType) {
    case gesturetype::kEnd:
      if (thumbwheelEndPending()) {
        gesturelog::line(isWheel ? LogLevel::Trace : LogLevel::Error, kTag,
                         isWheel ? "-- There is a pending thumbwheel gesture about to end soon."
                                 : "-- There is already a pending thumbwheel gesture about to end, but we are "
                                   "receiving another gesture's end event!");
        return;
      }
      if (isWheel) {
        const plist::Value properties = thumbwheelHandler_ ? thumbwheelHandler_->gestureProperties() : plist::Value();
        const plist::Dictionary* dict = properties.asDict();
        // Only an explicit false skips the wait; with no handler, no properties or no such key the
        // end is delayed.
        if (dict && dict->contains("allowDelayedTermination") && !dict->getBool("allowDelayedTermination", true)) {
          gesturelog::line(LogLevel::Trace, kTag,
                           "-- Delayed termination for thumbwheel gesture: %s not allowed. Terminating gesture right "
                           "away.",
                           thumbwheelHandler_->className());
          deliver(index, id, eventType, period, dx, dy, dist, angle);
          return;
        }
        gesturelog::line(LogLevel::Trace, kTag,
                         "-- Ending thumbwheel gesture. Let's start a timer and wait for a while before ending the "
                         "gesture.");
        // Stored before the timer is made, so an active timer implies a held end. The start case
        // relies on this when it dereferences pendingEnd_.
        pendingEnd_ = PendingEnd{index, id, eventType, period, dx, dy, dist, angle};
        thumbwheelEndTimer_ = loop_.addTimer(500ms, [this] { onThumbwheelEndTimerFired(); });
        return;
      }
      deliver(index, id, eventType, period, dx, dy, dist, angle);
      return;
    case gesturetype::kMovement:
      deliver(index, id, eventType, period, dx, dy, dist, angle);
      return;
    case gesturetype::kStart:
      if (thumbwheelEndPending()) {
        killThumbwheelTimer();
        const PendingEnd end = *pendingEnd_;
        pendingEnd_.reset();
        // This start is dropped along with the held end, so the handler and the device see one
        // unbroken gesture. A start 300 ms after the end continues the turn; one after 600 ms
        // finds the end delivered and opens a new gesture.
        if (isWheel) {
          gesturelog::line(LogLevel::Trace, kTag,
                           "-- there is already a thumbwheel gesture in progress. Killing pending timer and continuing "
                           "it.");
          return;
        }
        deliver(end.index, end.id, end.eventType, end.period, end.dx, end.dy, end.dist, end.angle);
      }
      deliver(index, id, eventType, period, dx, dy, dist, angle);
      return;
    default:
      return;
  }
}

void QB6501GestureButton::onThumbwheelEndTimerFired() {
  thumbwheelEndTimer_.reset();
  if (!pendingEnd_) return;
  // The copy lets pendingEnd_ be empty while the handler runs, so a nested
  // completeGestureInProgress() can't deliver the same end twice.
  const PendingEnd end = *pendingEnd_;
  pendingEnd_.reset();
  deliver(end.index, end.id, end.eventType, end.period, end.dx, end.dy, end.dist, end.angle);
}

void QB6501GestureButton::deliver(unsigned index, unsigned id, int eventType, unsigned period, int dx, int dy,
                                  int dist, int angle) {
  const int wheelIndex = gestureIndexFromId(kThumbwheel);
  // A button gesture needs both an index mapped to the gesture-button task and a handler for the
  // reported ID. Reports without them stop here, even if the gesture is diverted.
  if (wheelIndex < 0 || static_cast<int>(index) != wheelIndex) {
    auto task = gestureIndexToTaskId_.find(index);
    QBGestureHandlerBase* handler =
        task != gestureIndexToTaskId_.end() && task->second == kGestureButtonTask ? handlerForGestureId(id) : nullptr;
    if (handler) {
      // The device hears of the start before the handler and of the end after it, so the handler
      // works inside the device's gesture.
      if (eventType == gesturetype::kStart) device_.onGestureStarted(true);
      handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, id, eventType,
                                                                static_cast<int>(period) * periodUnitMs_, dx, dy,
                                                                dist, angle);
      if (eventType == gesturetype::kEnd) device_.onGestureEnded(true);
      lastActiveGesture_ = handler;
    }
    if (eventType == gesturetype::kEnd) lastActiveGesture_ = nullptr;
    return;
  }
  // For the wheel the device is told of start and end even when there is no handler.
  if (eventType == gesturetype::kStart) device_.onGestureStarted(true);
  if (thumbwheelHandler_) {
    // The speed is a user default: the product is taken in 64 bits and clamped to 32.
    const std::int64_t scaled = static_cast<std::int64_t>(dx) * std::clamp<std::int64_t>(thumbwheelSpeed_, INT32_MIN, INT32_MAX) /
                                (3 * static_cast<std::int64_t>(thumbwheelResolution_ ? thumbwheelResolution_ : 24));
    const int wheelDx = static_cast<int>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
    thumbwheelHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(
        index, id, eventType, static_cast<int>(period) * thumbwheelPeriodUnits_, wheelDx, dy, dist, angle);
    lastActiveGesture_ = thumbwheelHandler_.get();
  }
  if (eventType == gesturetype::kEnd) {
    device_.onGestureEnded(true);
    lastActiveGesture_ = nullptr;
  }
}

void QB6501GestureButton::completeGestureInProgress() {
  if (thumbwheelEndPending()) {
    gesturelog::line(LogLevel::Trace, kTag,
                     "-- There is a pending thumbwheel gesture about to end soon. Killing timer and ending gesture now.");
    killThumbwheelTimer();
    if (pendingEnd_) {
      const PendingEnd end = *pendingEnd_;
      pendingEnd_.reset();
      deliver(end.index, end.id, end.eventType, end.period, end.dx, end.dy, end.dist, end.angle);
    }
    // deliver() has already told the device of this end; with the pointer null, the next block
    // doesn't tell it again.
    lastActiveGesture_ = nullptr;
  }
  // A gesture still running has had no end yet, so its handler is stopped and the device told. The
  // pointer is cleared first, so a nested call finds nothing left to stop.
  if (lastActiveGesture_) {
    QBGestureHandlerBase* handler = lastActiveGesture_;
    lastActiveGesture_ = nullptr;
    handler->stopPendingGesture();
    device_.onGestureEnded(true);
  }
  if (cancelActivityTimer_) cancelActivityTimer_();
}

// Picks the handler the way deliver() does. A mapped index lies within gestures_, so the ID lookup
// below doesn't yield -1.
void QB6501GestureButton::requestCancelWithGestureIndex(unsigned index) {
  const int wheelIndex = gestureIndexFromId(kThumbwheel);
  if (wheelIndex >= 0 && static_cast<int>(index) == wheelIndex) {
    if (thumbwheelHandler_) thumbwheelHandler_->requestCancel();
    return;
  }
  auto task = gestureIndexToTaskId_.find(index);
  if (task == gestureIndexToTaskId_.end() || task->second != kGestureButtonTask) return;
  if (QBGestureHandlerBase* handler = handlerForGestureId(static_cast<std::uint32_t>(gestureIdFromIndex(index)))) {
    handler->requestCancel();
  }
}
