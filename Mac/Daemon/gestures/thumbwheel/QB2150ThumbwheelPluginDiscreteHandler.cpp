#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginDiscreteHandler.h"

#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"

QB2150ThumbwheelPluginDiscreteHandler::QB2150ThumbwheelPluginDiscreteHandler(GestureDevice* device,
                                                                             std::string taskName, int maxRatchets,
                                                                             int sensitivityFactorPercent)
    : QBGestureHandlerDiscreteBase(device), taskName_(std::move(taskName)) {
  this->maxRatchets = maxRatchets;
  additionalSensitivityFactorPercent = sensitivityFactorPercent;
}

void QB2150ThumbwheelPluginDiscreteHandler::setupDevicePidDictContext(GestureDevice* device,
                                                                      const plist::Dictionary& settings, int context) {
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  thumbwheelSensitivity = static_cast<int>(std::trunc(additionalSensitivityFactorPercent * thumbwheelSensitivity / 100.0));
}

void QB2150ThumbwheelPluginDiscreteHandler::onLeftActionWithPreviousDirection(int) { sendStep(-1); }

void QB2150ThumbwheelPluginDiscreteHandler::onRightActionWithPreviousDirection(int) { sendStep(+1); }

void QB2150ThumbwheelPluginDiscreteHandler::sendStep(int delta) {
  ++currentRatchets;
  if (maxRatchets > 0 && currentRatchets > maxRatchets) {
    corv::trace(kClassName, 3, "-- maximum number of ratchets reached. Ignoring further events until next gesture.");
    return;
  }
  send(inGesture_ ? QBPluginHost::GestureState::kContinue : QBPluginHost::GestureState::kStart, delta);
  inGesture_ = true;
}

void QB2150ThumbwheelPluginDiscreteHandler::onGestureEnded() {
  QBGestureHandlerDiscreteBase::onGestureEnded();
  inGesture_ = false;
  send(QBPluginHost::GestureState::kStop, 0);
}

void QB2150ThumbwheelPluginDiscreteHandler::send(QBPluginHost::GestureState state, int delta) {
  GestureDevice* device = dravikDevice();
  if (!device) return;
  QBPluginHost::Event2150Info event;
  event.state = state;
  event.delta = delta;
  event.ratchet = true;
  event.period = 0;
  event.minimumSensitivity = 0;
  event.maximumSensitivity = 100;
  event.sensitivity = 0;
  device->pluginHost().Feature2150Event(device->modelId(), device->unitId(), taskName_, event);
}
