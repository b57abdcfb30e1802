/*
 * Connects a device's dial to the plug-in host, and runs the gesture handlers that tasks assign to
 * it. Incoming events wake the system if needed, pass a check on the shared overlay, and go on to
 * the plug-in host and to analytics. Task execution is a separate entry: it picks or creates the
 * handler for an id, turns the gesture state into an event type and passes on the movement with
 * its assignment data. The cached ratchet mode decides throughout whether ratchet steps or slots
 * count as movement, and the stored device settings supply assignments and their data.
 */
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"

#include <chrono>
#include <cstdio>

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace {
constexpr const char* kTag = QB4600FeatureImplementation::kClassName;
constexpr const char* kDaemonKeyCurrentAssignment = "currentAssignment";
constexpr const char* kDaemonKeyAssignmentData = "assignmentData";
constexpr int kUnknownEventType = 5;

// Pads to at least two digits, in lower case: 5 becomes "0x05" and 308 becomes "0x134". Lookups in
// the settings depend on this exact form.
std::string hexKey(unsigned value) {
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", value);
  return key;
}

// settings["0x4600"][part]
const plist::Dictionary* dialPart(const plist::Dictionary* settings, const char* part) {
  // Accepts null settings and gives null for a missing level, so callers can chain lookups without
  // testing each step.
  const plist::Dictionary* dial = settings ? settings->getDict("0x4600") : nullptr;
  return dial ? dial->getDict(part) : nullptr;
}
}  // namespace

double& QB4600FeatureImplementation::lastUserActivityTime() {
  // One value for the whole process, so activity on one dial also holds back the wake call of
  // another. 0 means no activity yet.
  static double time = 0;
  return time;
}

QB4600FeatureImplementation::QB4600FeatureImplementation(QBDravikDevice& device)
    : QBListeningFeatureImplementationFrame(device), deviceNotifications_(device.deviceNotifications()) {
  corv::trace(kTag, 3, "QB4600FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  corv::trace(kTag, 3, "There are %d instances of QB4600FeatureImplementation.", liveInstances().load());
  // The callback captures this, so the observer has to be removed before the object goes away.
  featureObserver_ = deviceNotifications_.addObserver(
      kStartUsingFeatureNotification,
      [this](const std::string&, QBDravikDevice* poster, const plist::Dictionary& info) { onFeatureStarted(poster, info); });
}

QB4600FeatureImplementation::~QB4600FeatureImplementation() {
  // The observer goes first, so no notification can reach a half-destroyed object. The plain
  // pointer is cleared before the handler it may point to is freed.
  deviceNotifications_.removeObserver(featureObserver_);
  lastActiveGesture_ = nullptr;
  activeGesture_.reset();
  deInit();
}

GestureDevice* QB4600FeatureImplementation::gestureDevice() {
  // Built on first use and then kept, since handlers are created with this pointer.
  if (!gestureDevice_)
    gestureDevice_ = std::make_unique<DravikGestureDevice>(dravikDevice(), dravikDevice().mainLoop());
  return gestureDevice_.get();
}

double QB4600FeatureImplementation::nowSeconds() const {
  const runloop::TimePoint now = dravikDevice().mainLoop().now();
  return std::chrono::duration<double>(now.time_since_epoch()).count();
}

void QB4600FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  corv::trace(kTag, 3, "QB4600FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB4600FeatureImplementation: getting 0x4600 feature...");
  lookUpFeature();
}

// The listener is removed while the feature is still there to remove it from. Giving up the
// overlay lets other devices use it even if the touch lift never arrived.
void QB4600FeatureImplementation::onDisconnected() {
  unsubscribeListener();
  dropFeature();
  dravikDevice().stopUsingFeatureNamed(kOverlay);
}

void QB4600FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  featureDevice().pluginHost().ProfilesEnabled(dravikDevice().pluginProfilesEnabledForOneOrMoreDevices());
  // Stored before the feature check, so task lookups have settings even when the feature is
  // missing.
  currentDeviceSettings_ = deviceSettings;
  if (!feature()) {
    corv::trace(kTag, 0, "[QB4600FeatureImplementation::setupDevice] - no 0x4600 feature available.");
    return;
  }
  subscribeListener();
  vurov::IIFeature4600Vantor::VantorMode mode;
  // The current mode is read first so that the write changes the reporting mode and carries the
  // other fields along.
  feature()->GetMode(mode);
  mode.reportingMode = 2;
  writeSucceeded(feature()->SetMode(mode), "SetMode");
}

void QB4600FeatureImplementation::onVantorEvent(const vurov::IIFeature4600Vantor::VantorEventData& event) {
  corv::trace(kTag, 4, "-- onVantorEvent");
  QBDravikDevice& device = dravikDevice();
  // Slot movement or a new touch counts as user activity; a lift or a tap alone does not.
  if (event.slot != 0 || event.touch == kTouchStart) {
    const double now = nowSeconds();
    double& last = lastUserActivityTime();
    corv::trace(kTag, 4, "-- onVantorEvent touch=%d slot=%d, time delta=%f seconds", event.touch, event.slot,
                now - last);
    // Limits the wake call to one per interval. The time is stored only when a call is made, so
    // steady turning still repeats it once each interval has passed.
    if (last == 0 || now - last > kUserActivityInterval) {
      corv::trace(kTag, 3, "-- onVantorEvent waking");
      featureDevice().featureServices().declareUserActivity(kUserActivityName);
      last = now;
    }
  }
  // Comes after the wake call, so the dial still wakes the system while another device holds the
  // overlay, but its events go no further.
  if (device.anotherDeviceUsingFeatureNamedWithPriority(kOverlay, kDialOverlayPriority)) {
    corv::trace(kTag, 1,
                "[QBGestureHandlerDPIAdjustment] - Another device already using the overlay. Ignoring vantor events.");
    return;
  }
  // The overlay is claimed before the start is forwarded and given up after the lift is, so the
  // claim covers everything that receivers do in between.
  if (event.touch == kTouchStart) device.startUsingFeatureNamedWithPriority(kOverlay, kDialOverlayPriority);
  QBPluginHost::VantorEventData forwarded;
  forwarded.rotate = event.rotate;
  forwarded.slot = event.slot;
  forwarded.ratchet = event.ratchet;
  forwarded.proximity = event.proximity;
  forwarded.touch = event.touch;
  forwarded.tap = event.tap;
  forwarded.press = event.press;
  forwarded.speed = event.speed;
  fireVantorEvent(forwarded);
  if (event.touch == kTouchLift) device.stopUsingFeatureNamed(kOverlay);
}

// The common exit for real events and the simulated lift, so plug-ins and analytics see the same
// sequence.
void QB4600FeatureImplementation::fireVantorEvent(const QBPluginHost::VantorEventData& event) {
  QBDravikDevice& device = dravikDevice();
  device.pluginHost().Feature4600Event(device.modelId(), device.unitId(), event);
  featureDevice().featureServices().vantorEventTriggeredForUnit(QBAnalyticsVantorEventFromPM4600VantorEvent(event),
                                                          device.unitId());
}

QBFeatureServices::VantorAnalyticsEvent QB4600FeatureImplementation::QBAnalyticsVantorEventFromPM4600VantorEvent(
    const QBPluginHost::VantorEventData& event) const {
  QBFeatureServices::VantorAnalyticsEvent analytics;
  analytics.touch = event.touch;
  analytics.rotate = event.rotate;
  analytics.ratchetMode = cachedRatchetMode_;
  // In ratchet mode an event with ratchet 1 and slot 15 reports 1; in free spin it reports 15.
  analytics.delta = cachedRatchetMode_ ? event.ratchet : event.slot;
  analytics.tap = event.tap;
  analytics.press = event.press;
  return analytics;
}

void QB4600FeatureImplementation::onFeatureStarted(QBDravikDevice* poster, const plist::Dictionary& userInfo) {
  const plist::Value* identifier = userInfo.get("device_identifier");
  const auto own = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&dravikDevice()));
  // The notification also reaches the device that caused it, which must not end its own gesture.
  // It is recognised by the poster pointer or by its address, sent as a number.
  if (poster == &dravikDevice() || (identifier && identifier->asUInt64() == own)) return;
  const std::string name = userInfo.getString("feature_name");
  corv::trace(kTag, 3, "[QB4600FeatureImplementation] feature name = %s", name.c_str());
  const plist::Value* priority = userInfo.get("feature_priority");
  // A missing or unreadable priority counts as too low, so the running gesture goes on.
  if (name != kOverlay || !priority || priority->readInteger().value_or(0) < kPreemptingOverlayPriority) return;
  corv::trace(kTag, 3,
              "-- another device is using the overlay and has priority. Simulating a touch lift to terminate current "
              "gesture.");
  QBPluginHost::VantorEventData lift;
  lift.touch = kTouchLift;
  // Sent directly, because onVantorEvent could drop the lift at its own overlay check.
  fireVantorEvent(lift);
}

std::string QB4600FeatureImplementation::actionNameForVantorEvent(int event) {
  switch (event) {
    case 1:
      return "press";
    case 2:
      return "rotate";
    case 3:
      return "pressandrotate";
    // The empty name is looked up like any other, so an unknown event normally ends as no task
    // instead of an error.
    default:
      return "";
  }
}

// Goes from the event name to the assigned task number, and from there through "taskMappings" to a
// text whose part after the first colon is the id. An assignment of 308 looks up "0x134", and
// "abc:zoom" there gives "zoom"; a text without a colon is returned whole. Without an assignment
// the lookup uses task 0, key "0x00", and a missing mapping gives nullopt.
std::optional<std::string> QB4600FeatureImplementation::TaskIdForEventForApplication(int event,
                                                                                   const std::string& applicationPath) {
  const std::string name = actionNameForVantorEvent(event);
  QBDravikDevice& device = dravikDevice();
  std::optional<plist::Dictionary> settings;
  // The foreground application's settings are already held here; those of other applications have
  // to be fetched from the device.
  if (applicationPath == device.foregroundApplicationPath())
    settings = currentDeviceSettings_;
  else
    settings = device.getDeviceSettingsForAppPathForSettingsGroup(applicationPath, "");
  const plist::Dictionary* events = dialPart(settings ? &*settings : nullptr, "events");
  const plist::Dictionary* entry = events ? events->getDict(name) : nullptr;
  const plist::Value* assigned = entry ? entry->get(kDaemonKeyCurrentAssignment) : nullptr;
  const auto task = static_cast<unsigned>(assigned ? assigned->readInteger().value_or(0) : 0);
  const plist::Dictionary* mappings = dialPart(settings ? &*settings : nullptr, "taskMappings");
  const plist::Value* mapping = mappings ? mappings->get(hexKey(task)) : nullptr;
  const std::string* text = mapping ? mapping->asString() : nullptr;
  if (!text) return std::nullopt;
  const auto colon = text->find(':');
  return colon == std::string::npos ? *text : text->substr(colon + 1);
}

void QB4600FeatureImplementation::obtainCurrentGestureForTaskId(std::uint32_t handlerId) {
  const auto id = static_cast<std::int32_t>(handlerId);
  // The same handler must serve a whole gesture, since it carries state such as net movement from
  // event to event. Testing activeGesture_ as well means that an id for which no handler was made
  // is tried again.
  if (activeGesture_ && lastActiveGestureHandlerID_ == id) {
    corv::trace(kTag, 3, "[QB4600FeatureImplementation obtainCurrentGesture] - we already have a handler for ID: %d", id);
    return;
  }
  if (activeGesture_) {
    corv::trace(kTag, 3,
                "[QB4600FeatureImplementation obtainCurrentGesture] - previously active handler was different. "
                "Releasing it.");
    // lastActiveGesture_ does not own its target, so it must let go before the reset frees the
    // handler.
    if (lastActiveGesture_ == activeGesture_.get()) lastActiveGesture_ = nullptr;
    activeGesture_.reset();
  }
  corv::trace(kTag, 3, "[QB4600FeatureImplementation obtainCurrentGesture] - creating a handler for ID: %d", id);
  lastActiveGestureHandlerID_ = id;
  activeGesture_ = featureDevice().gestureHandlers().newHandlerImplementationWithDravikDevice(id, gestureDevice());
}

// No handler, no such property or an unreadable value all mean false, so callers may pass an empty
// handler.
bool QB4600FeatureImplementation::delayFlag(const QBGestureHandlerBase* handler) const {
  if (!handler) return false;
  const plist::Value properties = handler->gestureProperties();
  const plist::Dictionary* entries = properties.asDict();
  const plist::Value* flag = entries ? entries->get("delayApplicationDetectionForVantor") : nullptr;
  return flag && flag->readBool().value_or(false);
}

void QB4600FeatureImplementation::ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(std::uint32_t handlerId,
                                                                                        int event, int gestureState,
                                                                                        int slot, int ratchet) {
  int eventType = kUnknownEventType;
  // Done before the state is handled, because the start case already asks the new handler for its
  // delay flag.
  obtainCurrentGestureForTaskId(handlerId);
  switch (gestureState) {
    case gesturetype::kStart:
      corv::trace(kTag, 3, "===> ExecuteTask (%u) state: PluginManager::EventHandler::VantorGestureState::EventStart",
                  handlerId);
      dravikDevice().onGestureStartedDelayAppDetect(delayFlag(activeGesture_.get()));
      eventType = gesturetype::kStart;
      break;
    case gesturetype::kMovement:
      corv::trace(kTag, 4,
                  "===> ExecuteTask (%u)  state: PluginManager::EventHandler::VantorGestureState::EventContinue (%s "
                  "mode)",
                  handlerId, cachedRatchetMode_ ? "Ratchet" : "Freewheel");
      eventType = gesturetype::kMovement;
      break;
    case gesturetype::kEnd:
      corv::trace(kTag, 3, "===> ExecuteTask (%u) state: PluginManager::EventHandler::VantorGestureState::EventEnd",
                  handlerId);
      eventType = gesturetype::kEnd;
      break;
    default:
      // Any other state still reaches the handler, as type 5.
      break;
  }
  plist::Value data;
  // Stays empty for a plain press and when nothing is stored. The data is keyed by handler id, so
  // one event can keep separate data for several tasks.
  if (event == 2 || event == 3) {
    const plist::Dictionary* events = dialPart(currentDeviceSettings_ ? &*currentDeviceSettings_ : nullptr, "events");
    const plist::Dictionary* entry = events ? events->getDict(event == 2 ? "rotate" : "pressandrotate") : nullptr;
    const plist::Dictionary* all = entry ? entry->getDict(kDaemonKeyAssignmentData) : nullptr;
    if (const plist::Value* found = all ? all->get(hexKey(handlerId)) : nullptr) data = *found;
  }
  if (activeGesture_) {
    // Set again on every event, since the ratchet mode can change while the handler is kept.
    activeGesture_->setTriggerStyle(static_cast<std::int8_t>(cachedRatchetMode_));
    const unsigned gesture = cachedRatchetMode_ ? gestureid::kDialRatchet : gestureid::kDialFreeSpin;
    const int amount = cachedRatchetMode_ ? ratchet : slot;
    // A start that already carries movement is split in two: with a ratchet of 2 the handler gets
    // a start with dx 0 and then a movement with dx 2. Start code therefore sees no movement, and
    // none is lost.
    if (eventType == gesturetype::kStart && amount != 0) {
      activeGesture_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(0, gesture, gesturetype::kStart,
                                                                                         0, 0, 0, 0, 0, data);
      eventType = gesturetype::kMovement;
    }
    activeGesture_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(0, gesture, eventType, 0, amount,
                                                                                       0, 0, 0, data);
    lastActiveGesture_ = activeGesture_.get();
  }
  // Comes after the handler has processed the end, and runs even without a handler, so that the
  // call made at the start gets its counterpart.
  if (eventType == gesturetype::kEnd) dravikDevice().onGestureEndedDelayAppDetect(delayFlag(activeGesture_.get()));
}

// Stops the handler that last received an event. Clearing the pointer at the end makes a second
// call do nothing until another event has been executed.
void QB4600FeatureImplementation::completeGestureInProgress() {
  if (!lastActiveGesture_) return;
  corv::trace(kTag, 3, "-- calling stopPendingGesture on last active gesture...");
  lastActiveGesture_->stopPendingGesture();
  dravikDevice().onGestureEndedDelayAppDetect(delayFlag(activeGesture_.get()));
  lastActiveGesture_ = nullptr;
}

void QB4600FeatureImplementation::setRatchetMode(bool ratchet) {
  if (!feature()) {
    corv::trace(kTag, 3, "_feature4600 is null");
    return;
  }
  // As in the setup, the mode is read first so that the other fields are written back along with
  // the ratchet mode, where 2 is ratchet and 1 free spin.
  vurov::IIFeature4600Vantor::VantorMode mode;
  feature()->GetMode(mode);
  mode.ratchetMode = ratchet ? 2 : 1;
  writeSucceeded(feature()->SetMode(mode), "SetMode");
  // The cache uses 1 and 0 instead, and later events read it to choose between ratchet steps and
  // slots.
  cachedRatchetMode_ = ratchet ? 1 : 0;
}
