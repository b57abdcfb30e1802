/*
 * Switches the supported mice among a keyboard's live device objects to their Fn settings group
 * while Fn is held, and back when it is let go. QBFnKeyAction only forwards the press or release;
 * FnKeyLink holds the state and is called back with key events, raw movement and connection
 * notices. From idle, a mouse button moves the link to button mode, and enough movement along one
 * axis moves it to gesture mode by pressing the virtual gesture button in software. Each step
 * relies on the group being switched before the settings are read, and on the settings being read
 * before raw movement is diverted. A mouse whose buttons are held at the press or release is
 * finished later, from the callback for all keys released.
 */
#include "Mac/Daemon/gestures/FnKeyAction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/gestures/GestureButtonActions.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Platform/runloop/RunLoop.h"

using gesturelog::LogLevel;

namespace {

constexpr const char* kTag = "QBFnKeyAction";
constexpr const char* kDaemonKeyCurrentSettingsGroup = "currentSettingsGroup";
constexpr const char* kDaemonKeySettingsGroupFn = "Fn";
constexpr const char* kDaemonKeySettingsGroupDefault = "";
constexpr const char* kFnGestureControl = "0x4f4f";
constexpr std::int64_t kFnGestureOffTask = 406;
constexpr const char* kConnectedWhenFnWasPressed = "isConnectedWhenFnWasPressed";

// Compared as whole model ids. The same list picks the mice to switch on an Fn press and the
// connection notices worth acting on.
constexpr std::uint32_t colvet_enabled_mice[] = {0x6B015, 0x6B01B, 0x6B019, 0x6B01A, 0x6B01D, 0xEB020, 0x6B023};

// Null when the implementation or its special keys are absent, so callers need a single check
// before using the handler.
QB1B04KeyChangeHandler* keyHandlerOf(QB1B04FeatureImplementation* keys) {
  return keys && keys->specialKeys() ? &keys->specialKeys()->keys() : nullptr;
}

// The device among its own live objects (none for a temporary one).
QBDravikDevice::Pointer pointerOf(const QBDravikDevice* device) {
  // Turns a raw callback pointer into an owning one by searching the device's own live objects. An
  // empty result makes the weak pointers assigned from it empty too, and isKeyboard and
  // isCurrentMouse then answer false.
  if (!device) return nullptr;
  for (const auto& object : device->liveObjects().all())
    if (object.get() == device) return object;
  return nullptr;
}

double seconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e9; }

}  // namespace

bool QBFnKeyAction::mouseHasColvetSupport(std::uint32_t modelId) {
  return std::find(std::begin(colvet_enabled_mice), std::end(colvet_enabled_mice), modelId) !=
         std::end(colvet_enabled_mice);
}

QBFnKeyAction::QBFnKeyAction() : link_(std::make_shared<FnKeyLink>()) { ctrlID_ = kFnKeyControl; }

void QBFnKeyAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice* device, bool pressed,
                                                  std::int32_t) {
  link_->executeFnKeyPressed(device, pressed);
}

// ---- the link ----

FnKeyLink::FnKeyLink() = default;

// The action is not the only owner: a special-keys handler that has the link as its receiver also
// keeps it alive, so this may run well after the action is gone.
FnKeyLink::~FnKeyLink() { stopObservingConnections(); }

std::int64_t FnKeyLink::now(const QBDravikDevice& device) {
  const auto time = device.mainLoop().now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
}

bool FnKeyLink::isKeyboard(const QBDravikDevice* device) const {
  auto keyboard = currentKeyboardInUse_.lock();
  return keyboard && keyboard.get() == device;
}

bool FnKeyLink::isCurrentMouse(const QBDravikDevice* device) const {
  auto mouse = currentMouseInUse_.lock();
  return mouse && mouse.get() == device;
}

// Runs the whole press or release over the linked mice. A null keyboard leaves the live objects of
// the previous press in use. With no supported mouse it returns before the current keyboard is
// recorded, so key events are not requested from it.
void FnKeyLink::executeFnKeyPressed(QBDravikDevice* keyboard, bool pressed) {
  // A receiver slot cleared here may hold the last reference to the link.
  const auto keepAlive = shared_from_this();
  // The link follows the connections of the keyboard's centre from its first press until
  // its first release.
  if (keyboard && !deviceNotifications_) observeConnections(keyboard->deviceNotifications());
  // The linked mice are the keyboard's siblings.
  if (keyboard) liveObjects_ = keyboard->sharedLiveObjects();
  pressed_ = pressed;
  const auto mice = liveObjects_ ? liveObjects_->matching([](QBDravikDevice& device) {
    return QBFnKeyAction::mouseHasColvetSupport(device.modelId());
  })
                                 : std::vector<QBDravikDevice::Pointer>{};
  if (mice.empty()) {
    gesturelog::line(LogLevel::Warning, kTag, "-- Fn key pressed on keyboard but no Colvet compatible mouse found.");
    return;
  }
  for (const auto& mouse : mice)
    if (!mouse->isConnected()) mouse->deviceProperties().set(kConnectedWhenFnWasPressed, false);
  // Must precede the loop, since listenForKeyboardKeys reaches the keyboard through this pointer;
  // on release it is cleared only after the loop for the same reason.
  if (pressed) currentKeyboardInUse_ = pointerOf(keyboard);

  for (const auto& mouse : mice) {
    QB1B04KeyChangeHandler* keys = keyHandlerOf(specialKeysImplementation(mouse.get()));
    if (!keys) {
      gesturelog::line(LogLevel::Error, kTag, "-- could not obtain QB1B04FeatureImplementation for device: %s",
                       mouse->description().c_str());
      continue;
    }
    // A mouse with a button down keeps its present group so that the button's release still meets
    // the settings its press used. The link only registers for its events, and
    // onAllKeysReleasedForDravikDevice does the switch while Fn is still held.
    if (pressed && keys->areButtonsPressed()) {
      // Configured once all its buttons are up.
      setKeyEventsReceiver(*mouse, true);
      continue;
    }
    // Fn was let go before the mouse button: the mouse stays in the Fn group with the link as
    // receiver until its buttons are up. A pressed virtual gesture button does not count as such a
    // hold, because the code below releases it itself.
    if (!pressed && keys->areButtonsPressed() && !keys->isButtonPressed(kVirtualGestureButton)) {
      setKeyEventsReceiver(*mouse, true);
      listenForKeyboardKeys(false);
      continue;
    }
    // The group goes first so that the settings read next belong to it. The gesture flag must then
    // be refreshed before the diversion call, which returns early when that flag is set.
    listenForKeyboardKeys(pressed);
    setCurrentSettingsGroupForDevice(pressed ? kDaemonKeySettingsGroupFn : kDaemonKeySettingsGroupDefault, *mouse);
    const plist::Dictionary current = mouse->currentDeviceSettings().value_or(plist::Dictionary());
    determineFnGestureEnabledStateForDevice(current);
    enableVirtualGestureButtonRawXYForDravikDevice(mouse.get(), pressed);
    configureDevice(*mouse, current);
    // The virtual button is let go while the mode still says gesture; only then does the link go
    // back to idle.
    if (!pressed && mode_ == FnFeatureGesture && isCurrentMouse(mouse.get())) {
      stopCurrentFnGesture();
      mode_ = FNFeatureNotStarted;
    }
    setKeyEventsReceiver(*mouse, pressed);
    if (!pressed) stopObservingConnections();
  }
  if (!pressed) currentKeyboardInUse_.reset();
}

// The receiver is a shared pointer, so registering extends the link's life and clearing may end
// it. Clearing happens only if this link is the registered one, which leaves another link's
// registration alone.
void FnKeyLink::setKeyEventsReceiver(QBDravikDevice& device, bool receive) {
  QB1B04KeyChangeHandler* keys = keyHandlerOf(specialKeysImplementation(&device));
  if (!keys) return;
  if (receive) {
    keys->keyEventsDelegate = shared_from_this();
  } else if (keys->keyEventsDelegate.get() == this) {
    keys->keyEventsDelegate.reset();
  }
}

void FnKeyLink::listenForKeyboardKeys(bool listen) {
  auto keyboard = currentKeyboardInUse_.lock();
  if (!keyboard) return;
  setKeyEventsReceiver(*keyboard, listen);
}

void FnKeyLink::setCurrentSettingsGroupForDevice(const std::string& group, QBDravikDevice& device) {
  device.updateDeviceSettings(plist::Dictionary{{kDaemonKeyCurrentSettingsGroup, group}});
}

// The gesture counts as disabled only when the current group assigns the off task to the gesture
// control. A missing dictionary or assignment leaves it enabled, and an unreadable task id reads
// as 0, which is also enabled.
void FnKeyLink::determineFnGestureEnabledStateForDevice(const plist::Dictionary& currentSettings) {
  const plist::Dictionary* preferences = currentSettings.getDict(kDaemonKeyControlIDPreferences);
  const plist::Dictionary* control = preferences ? preferences->getDict(kFnGestureControl) : nullptr;
  const plist::Value* task = control ? control->get(kDaemonKeyCurrentAssignment) : nullptr;
  fnGestureDisabled_ = task && task->readInteger().value_or(0) == kFnGestureOffTask;
}

void FnKeyLink::configureDevice(QBDravikDevice& device, const plist::Dictionary& currentSettings) {
  device.setupDevicePidDictContext(device.settingsStore().accessGlobalSettings(), currentSettings, 0, true);
}

plist::Dictionary FnKeyLink::switchToGroup(QBDravikDevice& device, const std::string& group) {
  setCurrentSettingsGroupForDevice(group, device);
  plist::Dictionary current = device.currentDeviceSettings().value_or(plist::Dictionary());
  determineFnGestureEnabledStateForDevice(current);
  configureDevice(device, current);
  return current;
}

// Diverts the virtual button with raw movement and makes the link the movement receiver, or undoes
// both. With the gesture disabled it returns at once, leaving the sums and the required divert
// state as they were too.
void FnKeyLink::enableVirtualGestureButtonRawXYForDravikDevice(QBDravikDevice* device, bool enable) {
  if (fnGestureDisabled_) {
    gesturelog::line(LogLevel::Info, kTag, "-- Fn+gesture is disabled: the virtual gesture button stays as it is.");
    return;
  }
  QB1B04FeatureImplementation* implementation = specialKeysImplementation(device);
  if (!implementation || !implementation->specialKeys()) return;
  QB1B04ControlConfiguration& configuration = implementation->specialKeys()->configuration();
  if (enable) {
    configuration.setCtrlIdReportingWriteCaching(kVirtualGestureButton, kDivertWithRawXY, 0, true);
    // Held weakly, unlike the key events receiver: being registered for movement does not keep the
    // link alive.
    implementation->setRawXYDelegate(weak_from_this());
  } else {
    configuration.setCtrlIdReportingWriteCaching(kVirtualGestureButton, kUndivertWithoutRawXY, 0, false);
    configuration.setCtrlIdReportingWriteCaching(kVirtualGestureButton, kUndivertWithoutRawXY, 0, false);
    implementation->setRawXYDelegate({});
  }
  // Distance gathered before the change must not count towards the next gesture.
  resetSums();
  requiredDivertState_ = enable;
}

// Mode and mouse are set together because button mode ends only when this same mouse reports all
// its keys released.
void FnKeyLink::startButtonActionForDravikDevice(QBDravikDevice* device) {
  mode_ = FnFeatureButton;
  currentMouseInUse_ = pointerOf(device);
}

// Releases the virtual button only if it is down, so calling it with no gesture running changes
// nothing. It acts on the current mouse, so callers must run it before pointing that at another
// device.
void FnKeyLink::stopCurrentFnGesture() {
  auto mouse = currentMouseInUse_.lock();
  QB1B04KeyChangeHandler* keys = keyHandlerOf(specialKeysImplementation(mouse.get()));
  if (keys && keys->isButtonPressed(kVirtualGestureButton)) keys->pressButtonPressed(kVirtualGestureButton, false);
}

// A keyboard key ends a running gesture and diverts movement again, so that a new gesture can
// start later. The flag set at the end makes movement reports be ignored until a key release
// arrives from the keyboard.
void FnKeyLink::onKeyPressedOnKeyboardWithCtrlId(std::uint32_t controlId) {
  if (controlId != kVirtualGestureButton && mode_ == FnFeatureGesture) {
    stopCurrentFnGesture();
    enableVirtualGestureButtonRawXYForDravikDevice(currentMouseInUse_.lock().get(), true);
    mode_ = FNFeatureNotStarted;
  }
  keyboardFKeyPressed_ = true;
}

// The result tells the caller whether the key's task may run. Keyboard keys always pass; for a
// mouse the mode decides, and a second button pressed during button mode is refused.
bool FnKeyLink::onKeyPressedForDravikDevice(QBDravikDevice* device, std::uint32_t controlId) {
  // A receiver slot cleared here may hold the last reference to the link.
  const auto keepAlive = shared_from_this();
  if (isKeyboard(device)) {
    onKeyPressedOnKeyboardWithCtrlId(controlId);
    return true;
  }
  switch (mode_) {
    case FNFeatureNotStarted:
      // Movement diversion is dropped for the duration of the button, so the pointer's motion is
      // not taken for a gesture.
      enableVirtualGestureButtonRawXYForDravikDevice(device, false);
      startButtonActionForDravikDevice(device);
      return true;
    case FnFeatureGesture:
      // The press the gesture start made itself.
      if (controlId == kVirtualGestureButton) return true;
      // The gesture's mouse may differ from the one whose button was pressed, so it is stopped and
      // undiverted before startButtonActionForDravikDevice replaces the current mouse.
      stopCurrentFnGesture();
      enableVirtualGestureButtonRawXYForDravikDevice(currentMouseInUse_.lock().get(), false);
      startButtonActionForDravikDevice(device);
      return true;
    case FnFeatureButton:
      gesturelog::line(LogLevel::Warning, kTag, "-- already executing Fn + Button on device: %p",
                       static_cast<const void*>(currentMouseInUse_.lock().get()));
      gesturelog::line(LogLevel::Warning, kTag, "-- preventing task handler execution for controlId: %u", controlId);
      return false;
  }
  return true;
}

bool FnKeyLink::onKeyReleasedForDravikDevice(QBDravikDevice* device, std::uint32_t) {
  if (isKeyboard(device)) keyboardFKeyPressed_ = false;
  return true;
}

// Finishes what a held button postponed. Idle with Fn held applies the Fn group, button mode with
// Fn held returns to idle and diverts movement again, and button mode with Fn released restores
// the default group and unregisters. Gesture mode does nothing here.
void FnKeyLink::onAllKeysReleasedForDravikDevice(QBDravikDevice* device) {
  // A receiver slot cleared here may hold the last reference to the link.
  const auto keepAlive = shared_from_this();
  if (!device || isKeyboard(device)) return;
  if (mode_ == FNFeatureNotStarted && pressed_) {
    // A button held at the Fn press: the mouse takes the Fn group now.
    switchToGroup(*device, kDaemonKeySettingsGroupFn);
    enableVirtualGestureButtonRawXYForDravikDevice(device, true);
  } else if (mode_ == FnFeatureButton && pressed_ && isCurrentMouse(device)) {
    // Starts the waiting time that onRawXYFromDravikDevice checks, so that a hand still moving
    // after a click does not set off a gesture.
    lastButtonEventTime_ = now(*device);
    mode_ = FNFeatureNotStarted;
    enableVirtualGestureButtonRawXYForDravikDevice(device, true);
  } else if (mode_ == FnFeatureButton && !pressed_ && isCurrentMouse(device)) {
    switchToGroup(*device, kDaemonKeySettingsGroupDefault);
    stopObservingConnections();
    listenForKeyboardKeys(false);
    setKeyEventsReceiver(*device, false);
  }
}

// Makes fast movement count for more than its length: 2 becomes 3, 10 becomes 39 and -10 becomes
// -39. The sign is put back afterwards because the power is taken of the magnitude.
std::int32_t FnKeyLink::applyAcceleration(std::int32_t delta) {
  if (delta == 0) return 0;
  const auto magnitude = static_cast<std::int32_t>(std::pow(std::abs(static_cast<double>(delta)), 1.6));
  return delta < 0 ? -magnitude : magnitude;
}

// Sums accelerated movement per axis and starts the gesture once one axis has gone far enough.
// Reports are ignored while a keyboard key is down or while a gesture or button is running.
void FnKeyLink::onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* device) {
  ++movementReports_;
  if (keyboardFKeyPressed_) {
    gesturelog::line(LogLevel::Warning, kTag,
                     "-- Another F-key is being pressed on the keyboard. CANNOT execute Fn+Gesture action detection.");
    return;
  }
  // Movement comes from a device: what it is measured against is the loop that device runs on.
  if (mode_ != FNFeatureNotStarted || !device) return;
  const std::int64_t time = now(*device);
  const std::optional<std::int64_t> previous = lastRawXYEventTime_;
  // Stored before the wait after a button is checked, so ignored reports also count as recent
  // movement when the next pause is measured.
  lastRawXYEventTime_ = time;
  // The limit is inclusive: with a button released at 1.00 s, a report at 1.75 s is still ignored
  // and a later one counts.
  if (lastButtonEventTime_ && time - *lastButtonEventTime_ <= kButtonToGestureNs) {
    gesturelog::line(LogLevel::Info, kTag,
                     "-- %f seconds have elapsed after the last button action. Need minimum %f seconds before being "
                     "able to start a gesture.",
                     seconds(time - *lastButtonEventTime_), seconds(kButtonToGestureNs));
    return;
  }
  // A gesture must be one continuous movement. A gap of 250 ms or more, or a first report, starts
  // the sums from zero.
  if (!previous || time - *previous >= kMovementPauseNs) resetSums();
  auto current = currentMouseInUse_.lock();
  if (!current) {
    currentMouseInUse_ = pointerOf(device);
  } else if (current.get() != device) {
    // Distance travelled by one mouse must not help another reach the lock.
    resetSums();
    currentMouseInUse_ = pointerOf(device);
  }

  const std::int32_t ax = std::abs(dx);
  const std::int32_t ay = std::abs(dy);
  // An axis takes the report only if it is at least twice the other: (10, 5) adds 39 to the
  // horizontal sum, while (10, 6) adds nothing and keeps both sums. A dominant step below 2,
  // including (0, 0), clears both sums, so slow drift never builds up to a gesture.
  if (2 * ay <= ax) {
    if (ax < 2) {
      dx = 0;
      resetSums();
    }
    sigmaDx_ += applyAcceleration(dx);
  } else if (2 * ax <= ay) {
    if (ay < 2) {
      dy = 0;
      resetSums();
    }
    sigmaDy_ += applyAcceleration(dy);
  } else {
    gesturelog::line(LogLevel::Debug, kTag, "-- outside of 30 degrees angle snapping range. Ignoring mouse motion.");
  }

  const std::int32_t sx = std::abs(sigmaDx_);
  const std::int32_t sy = std::abs(sigmaDy_);
  // One sum must reach 80 and exceed the other; equal sums do not lock. Three reports of (10, 0)
  // give 39, 78 and 117, so the third one locks.
  const bool locked = (sx >= kLockDistance && sx > sy) || (sy >= kLockDistance && sy > sx);
  if (!locked) return;

  resetSums();
  QB1B04FeatureImplementation* implementation = specialKeysImplementation(device);
  QB1B04KeyChangeHandler* keys = keyHandlerOf(implementation);
  if (!keys) return;
  implementation->setRawXYDelegate({});
  // The mode must change before the press below. That press can come back through
  // onKeyPressedForDravikDevice, which in idle mode would take it for an ordinary button and
  // switch to button mode.
  mode_ = FnFeatureGesture;
  keys->pressButtonPressed(kVirtualGestureButton, true);
}

// ---- connections ----

void FnKeyLink::observeConnections(DeviceNotificationCenter& center) {
  deviceNotifications_ = &center;
  // The handlers find the link through a raw pointer that the destructor unregisters first.
  FnKeyLink* self = this;
  connectedObserver_ = center.addObserver(kDeviceConnectedNotification,
                                          [self](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
                                            self->onDravikDeviceConnected(info);
                                          });
  disconnectedObserver_ = center.addObserver(
      kDeviceDisconnectedNotification,
      [self](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
        self->onDravikDeviceDisconnected(info);
      });
}

// Can be called repeatedly, since the ids are zeroed once removed. The centre pointer stays set on
// purpose of the check in executeFnKeyPressed, so a later press on this link does not register
// again.
void FnKeyLink::stopObservingConnections() {
  if (!deviceNotifications_) return;
  auto& center = *deviceNotifications_;
  if (connectedObserver_) center.removeObserver(connectedObserver_);
  if (disconnectedObserver_) center.removeObserver(disconnectedObserver_);
  connectedObserver_ = disconnectedObserver_ = 0;
}

namespace {
// Both ids must be present and readable as integers; otherwise there is no result and the notice
// is ignored.
std::optional<std::pair<std::uint32_t, std::uint32_t>> modelAndUnit(const plist::Dictionary& info) {
  const plist::Value* model = info.get("device_id");
  const plist::Value* unit = info.get("unit_id");
  if (!model || !unit) return std::nullopt;
  auto m = model->readInteger();
  auto u = unit->readInteger();
  if (!m || !u) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(*m), static_cast<std::uint32_t>(*u));
}
}  // namespace

void FnKeyLink::onDravikDeviceConnected(const plist::Dictionary& userInfo) {
  const auto ids = modelAndUnit(userInfo);
  if (!ids || !QBFnKeyAction::mouseHasColvetSupport(ids->first)) {
    gesturelog::line(LogLevel::Debug, kTag, "-- connected device is not a linked mouse.");
    return;
  }
  // Without Fn held, a newly connected mouse has nothing to divert.
  if (!pressed_) return;
  auto device = liveObjects_ ? liveObjects_->withModelIdUnitIdOnBusType(ids->first, ids->second, 0) : nullptr;
  if (!device) {
    gesturelog::line(LogLevel::Error, kTag,
                     "-- mouse device cannot be found, maybe it was removed before we received the notification!");
    return;
  }
  enableVirtualGestureButtonRawXYForDravikDevice(device.get(), true);
}

// Matters only for the mouse that is running the gesture, matched by both model and unit so that a
// second mouse of the same model does not end it.
void FnKeyLink::onDravikDeviceDisconnected(const plist::Dictionary& userInfo) {
  const auto ids = modelAndUnit(userInfo);
  auto mouse = currentMouseInUse_.lock();
  if (!ids || !mouse || mouse->modelId() != ids->first || mouse->unitId() != ids->second) return;
  if (mode_ != FnFeatureGesture) return;
  mode_ = FNFeatureNotStarted;
  enableVirtualGestureButtonRawXYForDravikDevice(mouse.get(), false);
  // The virtual button was pressed in software, so it is released here rather than left down after
  // the mouse has gone.
  stopCurrentFnGesture();
}

// Ties task 129 to QBFnKeyAction. The table is built on the first call and the same one is
// returned afterwards.
const ActionClassRows& fnKeyActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBFnKeyAction>(), 129},
  };
  return rows;
}
