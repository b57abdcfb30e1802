#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

namespace corvdrv {

CorvaneQBEventService::CorvaneQBEventService(CorvaneQBBTHIDDriver__Common& driver, DriverQueue& queue,
                                             DriverLog& log)
    : driver_(driver), driverQueue_(queue), log_(log) {}

CorvaneQBEventService::~CorvaneQBEventService() { stop(); }

void CorvaneQBEventService::setProvider() {
  pointing_ = std::make_unique<CorvaneQBHIPointing>(&driver_);
  pointing_->setPointerMouseType();
  pointing_->setScrollMouseType();
  pointerResolution_ = pointing_->getPointerResolution();
  scrollResolution_ = pointing_->getScrollResolution();
  keyboard_ = std::make_unique<CorvaneQBHIKeyboard>(&driver_, this);
  driver_.setEnableHIDProcessing(true);
}

bool CorvaneQBEventService::open(const void* client, uint32_t) {
  if (opener_ && opener_ != client) return false;
  opener_ = client;
  terminateQueue();
  queue_ = std::make_unique<CorvaneQBLLEventQueue>(driverQueue_, log_);
  if (userClient_) queue_->setUserClient(userClient_);
  return true;
}

void CorvaneQBEventService::close(const void* client) {
  if (!isOpen(client)) return;
  resetToNeutral();
  terminateQueue();
  opener_ = nullptr;
}

void CorvaneQBEventService::stop() {
  if (terminating_) return;
  if (opener_) close(opener_);
  terminating_ = true;
  terminateQueue();
  pointing_.reset();
  keyboard_.reset();
  pointerResolution_ = kStartPointerResolution;
  speedMultiplier_ = kStartSpeedMultiplier;
  scrollResolution_ = 0;
  pointerAcceleration_ = kStartPointerAcceleration;
}

void CorvaneQBEventService::terminateQueue() {
  if (queue_) queue_->terminate();
  queue_.reset();
}

void CorvaneQBEventService::resetToNeutral() {
  const uint64_t time = uptimeNs(driverQueue_);
  if (touchModeSet_) driver_.setTouchMode(0);
  touchModeSet_ = false;
  driver_.disableMouseButtons(0, 0);
  driver_.disableMouseWheel(false);
  if (pointing_) {
    pointing_->swapPrimaryButton(false, time);
    pointing_->invertMouseWheel(false);
    pointing_->releaseAll(time);
  }
}

void CorvaneQBEventService::setUserClient(const void* client) {
  userClient_ = client;
  if (queue_) queue_->setUserClient(client);
}

void CorvaneQBEventService::forgetUserClient(const void* client) {
  if (isOpen(client)) close(client);
  if (userClient_ == client) setUserClient(nullptr);
}

void CorvaneQBEventService::getEvent(RecordSink* action) {
  if (queue_) queue_->setPendingGetEventAction(action);
}

// ---- report operations ----

void CorvaneQBEventService::sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons,
                                            uint32_t length, const uint8_t* data) {
  if (queue_) queue_->enqueueTouchReport(time, mode, x, y, buttons, length, data);
}

void CorvaneQBEventService::sendMouseButtons(uint8_t buttons) {
  if (queue_) queue_->enqueueMouseButtons(buttons);
}

void CorvaneQBEventService::sendMouseWheel(int32_t vertical, int32_t horizontal) {
  if (queue_) queue_->enqueueMouseWheel(vertical, horizontal);
}

void CorvaneQBEventService::setAlphaLockFeedback(bool on) {
  if (queue_) queue_->enqueueKeyboardKey(7, 0x82, on);
}

void CorvaneQBEventService::setCapsLockFeedback(bool on) {
  if (queue_) queue_->enqueueCapsLockFeedback(on);
}

void CorvaneQBEventService::sendFnFunction(uint16_t code) {
  if (queue_) queue_->enqueueKeyboardFnFunction(code);
}

void CorvaneQBEventService::setBatteryLevel(uint32_t percent) {
  if (queue_) queue_->enqueueBatteryLevel(percent);
}

void CorvaneQBEventService::notifyVextor20FeaturePresence(uint8_t status, uint16_t featureId, uint8_t featureIndex) {
  if (queue_) queue_->enqueueVextor20FeaturePresence(status, featureId, featureIndex != 0);
}

void CorvaneQBEventService::notifyVextor20Report(const LLVextor20FeatureStruct* feature) {
  if (queue_ && feature) queue_->enqueueVextor20Report(feature);
}

// ---- agent operations ----

void CorvaneQBEventService::queryVextor20Feature(uint16_t featureId) {
  if (!terminating_) driver_.queryVextor20Feature(featureId);
}

void CorvaneQBEventService::sendVextor20Feature(const LLVextor20FeatureStruct* feature) {
  if (!terminating_) driver_.sendVextor20Feature(feature);
}

void CorvaneQBEventService::setPointerResolution(int32_t r) {
  if (terminating_ || r == pointerResolution_) return;
  pointerResolution_ = r;
  if (pointing_) pointing_->setPointerResolution(r);
}

void CorvaneQBEventService::setPointerAxis(int32_t cosine, int32_t sine) {
  if (!terminating_ && pointing_) pointing_->setPointerAxis(cosine, sine);
}

void CorvaneQBEventService::setPointerAcceleration(int32_t a) {
  pointerAcceleration_ = a;
  if (pointing_) pointing_->setPointerAcceleration(a);
}

void CorvaneQBEventService::setPointerSpeedMultiplier(int32_t m) {
  speedMultiplier_ = m;
  if (pointing_) pointing_->setPointerSpeedMultiplier(m);
}

void CorvaneQBEventService::setScrollResolution(int32_t r) {
  if (terminating_ || r == scrollResolution_) return;
  scrollResolution_ = r;
  if (pointing_) pointing_->setScrollResolution(r);
}

void CorvaneQBEventService::setCapsLockShifts(bool on) {
  if (!terminating_ && keyboard_) keyboard_->setCapsLockShifts(on);
}

void CorvaneQBEventService::setExchangeCommandAndOption(bool on) {
  if (terminating_) return;
  exchangeCommandAndOption_ = on;
  if (keyboard_) keyboard_->setExchangeCommandAndOption(on);
}

void CorvaneQBEventService::setExchangeKeysOne(bool on) {
  if (!terminating_ && keyboard_) keyboard_->setExchangeKeysOne(on);
}

void CorvaneQBEventService::requestStates(bool) {
  if (!terminating_) driver_.requestsInternalStates(true);
}

void CorvaneQBEventService::setTouchMode(int32_t mode) {
  if (terminating_) return;
  touchModeSet_ = mode != 0;
  driver_.setTouchMode(mode);
}

void CorvaneQBEventService::disableMouseButtons(uint32_t disable, uint32_t primary) {
  if (!terminating_) driver_.disableMouseButtons(disable, primary);
}

void CorvaneQBEventService::disableMouseWheel(bool on) {
  if (!terminating_) driver_.disableMouseWheel(on);
}

void CorvaneQBEventService::invertMouseWheel(bool on) {
  if (pointing_) pointing_->invertMouseWheel(on);
}

void CorvaneQBEventService::swapPrimaryMouseButton(bool on) {
  if (pointing_) pointing_->swapPrimaryButton(on, uptimeNs(driverQueue_));
}

// ---- posting ----

bool CorvaneQBEventService::postPointing(int32_t dx, int32_t dy, uint64_t time) {
  return _postHIDPointerEvent(dx, dy, 0, time);
}

bool CorvaneQBEventService::_postHIDPointerEvent(int32_t dx, int32_t dy, uint32_t, uint64_t time) {
  if (!pointing_) return false;
  pointing_->moveBy(dx, dy, time);
  return true;
}

void CorvaneQBEventService::postMouseButton(int button, bool down, uint64_t time) {
  if (pointing_) pointing_->click(button, down, time);
}

void CorvaneQBEventService::postMouseButtonDouble(int button, bool down, uint64_t time) {
  if (pointing_) pointing_->doubleClick(button, down, time);
}

void CorvaneQBEventService::postMouseButtonTriple(int button, bool down, uint64_t time) {
  if (pointing_) pointing_->tripleClick(button, down, time);
}

void CorvaneQBEventService::postMouseButtonLock(int button, bool down, uint64_t time) {
  if (keyboard_ && down) {
    keyboard_->handleKeyboardKey(CorvaneQBHIKeyboard::kKeyboardPage, CorvaneQBHIKeyboard::kLeftControl, true, time);
    keyboard_->handleKeyboardKey(CorvaneQBHIKeyboard::kKeyboardPage, CorvaneQBHIKeyboard::kLeftControl, false, time);
  }
  if (pointing_) pointing_->click(button, down, time);
}

void CorvaneQBEventService::postMouseButtons(uint32_t bits, uint64_t time) {
  if (pointing_) pointing_->buttons(bits, time);
}

void CorvaneQBEventService::postMouseKey(uint16_t page, uint16_t usage, bool down, uint64_t time) {
  postKeyboardKey(page, usage, down, time);
}

void CorvaneQBEventService::postMouseWheel(int32_t vertical, int32_t horizontal, bool accelerate, uint32_t phase,
                                           uint64_t time) {
  if (pointing_) pointing_->doScroll(vertical, horizontal, 0, phase, !accelerate, time);
}

void CorvaneQBEventService::postTrackpadPointer(int32_t dx, int32_t dy, uint64_t time) {
  if (pointing_) pointing_->moveBy(dx, dy, time);
}

void CorvaneQBEventService::postKeyboardKey(uint16_t page, uint16_t usage, bool down, uint64_t time) {
  if (keyboard_) keyboard_->handleKeyboardKey(page, usage, down, time);
}

void CorvaneQBEventService::postKeyboardWheel(int32_t delta, uint64_t time) {
  if (pointing_) pointing_->scrollV(delta, time);
}

}  // namespace corvdrv
