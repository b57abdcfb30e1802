/*
 * Turns a held control into a gesture: the press sends an event of type 1, each raw movement one
 * of type 2 and the release one of type 3. Both actions attach a forwarder to the device's
 * special-keys implementation on press and detach it on release, so movement reaches onRawXY or
 * onRawX only in between. The first action borrows the handler chosen for the control, while the
 * second builds its own pan handler and destroys it on release. The remembered control id links
 * the three steps, because raw movement arrives without one.
 */
#include "Mac/Daemon/gestures/GestureButtonActions.h"

#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/PanAndDocumentHandlers.h"
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"

using gesturelog::LogLevel;

namespace {
// One dictionary serves the press, movement and release events of a pan, so the handler sees the
// same setting throughout a gesture.
const AssignmentData& panData() {
  static const AssignmentData data = plist::Value::dict({{"freePanButtonPressMs", 0}});
  return data;
}
}  // namespace

QB1B04FeatureImplementation* specialKeysImplementation(QBDravikDevice* device) {
  if (!device) return nullptr;
  // A feature that is absent and one implemented by another class both come out as null, so
  // callers have a single case to test.
  return dynamic_cast<QB1B04FeatureImplementation*>(device->getFeatureImplementationForFeatureID(0x1B04));
}

// ---- 156 ----

QBGestureButtonAction::QBGestureButtonAction()
    : forwarder_(std::make_shared<RawXYForwarder>([this](std::int32_t x, std::int32_t y) { onRawXY(x, y); })) {}

// The forwarder calls back into this object through a captured pointer, so it is detached here in
// case the action is destroyed while the button is still held.
QBGestureButtonAction::~QBGestureButtonAction() {
  if (keys_) keys_->setRawXYDelegate({});
}

void QBGestureButtonAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice* device, bool pressed,
                                                          std::int32_t controlId) {
  gesturelog::line(LogLevel::Trace, "QBGestureButtonAction", "[QBGestureButtonAction executeActionKeyPressWithData] pressed: %d",
                   pressed);
  if (pressed) {
    // Looked up again on each press; without the feature there is no source of movement, so no
    // gesture begins.
    keys_ = specialKeysImplementation(device);
    if (!keys_) return;
    keys_->setRawXYDelegate(forwarder_);
    ctrlID_ = controlId;
    auto* handlers = dynamic_cast<DivertedControlGestureHandlers*>(keys_->gestureHandlers());
    // The handler is borrowed, not owned: it is fetched anew on each press and dropped on release.
    // A control without one still has its movement diverted, but onRawXY then ignores it.
    gestureHandler_ = handlers ? handlers->gestureHandlerForControlID(static_cast<std::uint32_t>(controlId)) : nullptr;
    if (gestureHandler_) {
      gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 1, 1, 0, 0,
                                                                        0, 0);
    }
    return;
  }
  // Detaching comes before the end event, so that no movement follows the end of the gesture.
  if (keys_) keys_->setRawXYDelegate({});
  if (gestureHandler_) {
    gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 3, 1, 0, 0, 0,
                                                                      0);
  }
  gestureHandler_ = nullptr;
}

void QBGestureButtonAction::onRawXY(std::int32_t x, std::int32_t y) {
  gesturelog::line(LogLevel::Trace, "QBGestureButtonAction", "[QBGestureButtonAction onRawX: %d Y: %d]", x, y);
  if (gestureHandler_) {
    // Raw y grows downwards, so its sign is turned: a movement of x 4, y -7 is passed on as 4, 7.
    gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 2, 1, x, -y,
                                                                      0, 0);
  }
}

// ---- 623 ----

QBPanHandlerAction::QBPanHandlerAction()
    : forwarder_(std::make_shared<RawXYForwarder>([this](std::int32_t x, std::int32_t y) { onRawX(x, y); })) {}

QBPanHandlerAction::~QBPanHandlerAction() {
  if (keys_) keys_->setRawXYDelegate({});
}

void QBPanHandlerAction::ensureGesture(QBDravikDevice* device) {
  // An existing gesture is kept, so calling this on both press and release builds at most one per
  // hold.
  if (gestureHandler_ || !device) return;
  // The device adapter has to exist first, because the handler is given a plain pointer to it.
  gestureDevice_ = std::make_unique<DravikGestureDevice>(*device, device->mainLoop());
  gestureHandler_ = std::make_unique<QB650xGesture_FreePan>(gestureDevice_.get());
}

void QBPanHandlerAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device,
                                                       bool pressed, std::int32_t controlId) {
  // A zero id leaves the id of an earlier call in place, so the events keep naming that control.
  if (controlId != 0) ctrlID_ = controlId;
  // Unlike the gesture button, this action keeps the implementation it found first and looks again
  // only while it has none.
  keys_ = keys_ ? keys_ : specialKeysImplementation(device);
  if (pressed) {
    if (keys_) keys_->setRawXYDelegate(forwarder_);
    ensureGesture(device);
    if (!gestureHandler_) return;
    // The assignment's speed is scaled by 0.9, so 2.0 becomes 1.8. Without the key the handler
    // keeps the speed it already has.
    if (const plist::Dictionary* d = data.asDict(); d && d->contains("scrollingSpeed")) {
      gestureHandler_->scrollingSpeed = d->getReal("scrollingSpeed") * 0.9;
    }
    // Set-up has to precede the start event. A device without current settings is set up from an
    // empty dictionary.
    gestureHandler_->setupDevicePidDictContext(gestureDevice_.get(),
                                               device->currentDeviceSettings().value_or(plist::Dictionary{}), 0);
    gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
        0, static_cast<unsigned>(ctrlID_), 1, 1, 0, 0, 0, 0, panData());
    return;
  }
  if (keys_) keys_->setRawXYDelegate({});
  ensureGesture(device);
  if (!gestureHandler_) return;
  gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
      0, static_cast<unsigned>(ctrlID_), 3, 1, 0, 0, 0, 0, panData());
  // The handler goes before the device adapter it points to. Clearing both makes the next press
  // start with a fresh pan and fresh settings.
  gestureHandler_.reset();
  gestureDevice_.reset();
}

void QBPanHandlerAction::onRawX(std::int32_t x, std::int32_t y) {
  // No handler exists before the first press or after a release, so movement arriving then is
  // dropped.
  if (!gestureHandler_) return;
  gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
      0, static_cast<unsigned>(ctrlID_), 2, 1, x, -y, 0, 0, panData());
}

const ActionClassRows& gestureButtonActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBGestureButtonAction>(), 156},
      {actionClass<QBPanHandlerAction>(), 623},
  };
  return rows;
}
