#include "CorvBrivelDriver/bt/CorvaneQBLLEventQueue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "CorvBrivelDriver/layouts/ByteOrder.h"

namespace corvdrv {

CorvaneQBLLEventQueue::CorvaneQBLLEventQueue(DriverQueue& queue, DriverLog& log) : queue_(queue), log_(log) {}

void CorvaneQBLLEventQueue::setUserClient(const void* userClient) { userClient_ = userClient; }

void CorvaneQBLLEventQueue::setPendingGetEventAction(RecordSink* action) {
  action_ = action;
  processQueue();
}

void CorvaneQBLLEventQueue::processQueue() {
  // A completion may write records of its own; the outer loop delivers them in order.
  if (delivering_) return;
  delivering_ = true;
  while (enabled_ && action_ && userClient_ && !records_.empty()) {
    const EventRecord record = records_.front();
    records_.pop_front();
    std::array<uint64_t, (kRecordSize + 7) / 8> words{};
    std::memcpy(words.data(), record.data(), kRecordSize);
    action_->complete(kIOReturnSuccess, words);
  }
  delivering_ = false;
}

void CorvaneQBLLEventQueue::terminate() {
  enabled_ = false;
  records_.clear();
  action_ = nullptr;
}

void CorvaneQBLLEventQueue::enqueueEvent(RecordType type, EventRecord& record) {
  if (!enabled_) return;
  putLE<uint32_t>(record.data() + record::kType, static_cast<uint32_t>(type));
  putLE<uint64_t>(record.data() + record::kTime, uptimeNs(queue_));
  if (records_.size() >= kCapacity) {
    ++dropped_;
    if (!inDropBurst_) {
      inDropBurst_ = true;
      log_.write("event queue full: dropping records of type " + std::to_string(static_cast<uint32_t>(type)) +
                 " and later until the agent reads");
    }
    return;
  }
  inDropBurst_ = false;
  records_.push_back(record);
  processQueue();
}

void CorvaneQBLLEventQueue::enqueueHIDUsage(uint16_t page, uint16_t usage, int32_t value) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kPage, page);
  putLE(r.data() + record::kUsage, usage);
  putLE(r.data() + record::kValue, value);
  enqueueEvent(RecordType::HIDUsage, r);
}

void CorvaneQBLLEventQueue::enqueueMouseButtons(uint32_t buttons) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kFirst, buttons);
  enqueueEvent(RecordType::MouseButtons, r);
}

void CorvaneQBLLEventQueue::enqueueMouseKey(uint16_t page, uint16_t usage, bool down) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kPage, page);
  putLE(r.data() + record::kUsage, usage);
  putLE<uint32_t>(r.data() + record::kValue, down ? 1 : 0);
  enqueueEvent(RecordType::MouseKey, r);
}

void CorvaneQBLLEventQueue::enqueueMouseWheel(int32_t vertical, int32_t horizontal) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kFirst, vertical);
  putLE(r.data() + record::kSecond, horizontal);
  enqueueEvent(RecordType::MouseWheel, r);
}

void CorvaneQBLLEventQueue::enqueueMouseRatchetingWheelStatus(bool engaged) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE<uint32_t>(r.data() + record::kFirst, engaged ? 1 : 0);
  enqueueEvent(RecordType::MouseRatchetingWheelStatus, r);
}

void CorvaneQBLLEventQueue::enqueueMouseAirModeStatus(bool on) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE<uint32_t>(r.data() + record::kFirst, on ? 1 : 0);
  enqueueEvent(RecordType::MouseAirModeStatus, r);
}

void CorvaneQBLLEventQueue::enqueueGesture(uint8_t a, uint8_t b, int8_t c, int8_t d) {
  if (!writable()) return;
  EventRecord r = blank();
  r[16] = a;
  r[17] = b;
  r[18] = static_cast<uint8_t>(c);
  r[19] = static_cast<uint8_t>(d);
  enqueueEvent(RecordType::Gesture, r);
}

void CorvaneQBLLEventQueue::enqueueKeyboardKey(uint16_t page, uint16_t usage, bool down) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kPage, page);
  putLE(r.data() + record::kUsage, usage);
  putLE<uint32_t>(r.data() + record::kValue, down ? 1 : 0);
  enqueueEvent(RecordType::KeyboardKey, r);
}

void CorvaneQBLLEventQueue::enqueueKeyboardWheel(int32_t delta) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kFirst, delta);
  enqueueEvent(RecordType::KeyboardWheel, r);
}

void CorvaneQBLLEventQueue::enqueueCapsLockFeedback(bool on) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE<uint32_t>(r.data() + record::kFirst, on ? 1 : 0);
  enqueueEvent(RecordType::CapsLockFeedback, r);
}

void CorvaneQBLLEventQueue::enqueueKeyboardFnFunction(uint16_t code) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kFirst, code);
  enqueueEvent(RecordType::KeyboardFnFunction, r);
}

void CorvaneQBLLEventQueue::enqueueBatteryLevel(uint32_t percent) {
  if (!writable()) return;
  EventRecord r = blank();
  putLE(r.data() + record::kFirst, percent);
  enqueueEvent(RecordType::BatteryLevel, r);
}

void CorvaneQBLLEventQueue::enqueueBatteryMileage(uint8_t a, uint16_t b, uint8_t c, uint8_t d) {
  if (!writable()) return;
  EventRecord r = blank();
  r[record::kBatteryMileage0] = a;
  putLE(r.data() + record::kBatteryMileage1, b);
  r[record::kBatteryMileage2] = c;
  r[record::kBatteryMileage3] = d;
  enqueueEvent(RecordType::BatteryMileage, r);
}

void CorvaneQBLLEventQueue::enqueuePropertiesUpdated() {
  if (!writable()) return;
  EventRecord r = blank();
  enqueueEvent(RecordType::PropertiesUpdated, r);
}

void CorvaneQBLLEventQueue::enqueueDisconnectQueue() {
  if (!writable()) return;
  EventRecord r = blank();
  enqueueEvent(RecordType::DisconnectQueue, r);
}

void CorvaneQBLLEventQueue::enqueueTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons,
                                               uint32_t length, const uint8_t* data) {
  if (!writable()) return;
  EventRecord r = blank();
  const uint32_t kept = std::min<uint32_t>(length, record::kTouchDataMax);
  putLE(r.data() + record::kTouchTime, time);
  putLE(r.data() + record::kTouchMode, mode);
  putLE(r.data() + record::kTouchX, x);
  putLE(r.data() + record::kTouchY, y);
  r[record::kTouchButtons] = buttons;
  r[record::kTouchLength] = static_cast<uint8_t>(kept);
  if (data && kept) std::memcpy(r.data() + record::kTouchData, data, kept);
  enqueueEvent(RecordType::TouchReport, r);
}

void CorvaneQBLLEventQueue::enqueueVextor20Report(const LLVextor20FeatureStruct* feature) {
  if (!writable() || !feature) return;
  EventRecord r = blank();
  const auto bytes = featureStructBytes(*feature);
  std::memcpy(r.data() + record::kPayload, bytes.data(), bytes.size());
  enqueueEvent(RecordType::Vextor20Report, r);
}

void CorvaneQBLLEventQueue::enqueueVextor20FeaturePresence(uint8_t status, uint16_t featureId, bool present) {
  if (!writable()) return;
  EventRecord r = blank();
  r[record::kPresenceStatus] = status;
  putLE(r.data() + record::kPresenceFeature, featureId);
  r[record::kPresenceFlag] = present ? 1 : 0;
  enqueueEvent(RecordType::Vextor20FeaturePresence, r);
}

}  // namespace corvdrv
