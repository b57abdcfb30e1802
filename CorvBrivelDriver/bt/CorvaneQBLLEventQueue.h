#pragma once
// The per-device queue of 56-byte event records for the agent. Records wait in a queue
// of 56,000 bytes (1000 records) and go to the agent's pending getEvent call, every
// waiting record oldest first, as soon as a call is registered. A full queue drops the
// new record; drops are counted and logged once per burst.

#include <cstdint>
#include <deque>
#include <span>

#include "CorvBrivelDriver/layouts/EventRecord.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/RecordSink.h"

namespace corvdrv {

class CorvaneQBLLEventQueue {
 public:
  static constexpr size_t kQueueBytes = 56000;
  static constexpr size_t kCapacity = kQueueBytes / kRecordSize;

  CorvaneQBLLEventQueue(DriverQueue& queue, DriverLog& log);

  // The user client through which completions go (any non-null marker); null forgets it.
  void setUserClient(const void* userClient);
  // Registers (or replaces) the agent's pending call and delivers what waits.
  void setPendingGetEventAction(RecordSink* action);
  void processQueue();
  // Stops the queue: nothing more is written or delivered.
  void terminate();

  void enqueueEvent(RecordType type, EventRecord& record);

  void enqueueHIDUsage(uint16_t page, uint16_t usage, int32_t value);
  void enqueueMouseButtons(uint32_t buttons);
  void enqueueMouseKey(uint16_t page, uint16_t usage, bool down);
  void enqueueMouseWheel(int32_t vertical, int32_t horizontal);
  void enqueueMouseRatchetingWheelStatus(bool engaged);
  void enqueueMouseAirModeStatus(bool on);
  void enqueueGesture(uint8_t a, uint8_t b, int8_t c, int8_t d);
  void enqueueKeyboardKey(uint16_t page, uint16_t usage, bool down);
  void enqueueKeyboardWheel(int32_t delta);
  void enqueueCapsLockFeedback(bool on);
  void enqueueKeyboardFnFunction(uint16_t code);
  void enqueueBatteryLevel(uint32_t percent);
  void enqueueBatteryMileage(uint8_t a, uint16_t b, uint8_t c, uint8_t d);
  void enqueuePropertiesUpdated();
  void enqueueDisconnectQueue();
  void enqueueTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons, uint32_t length,
                          const uint8_t* data);
  void enqueueVextor20Report(const LLVextor20FeatureStruct* feature);
  void enqueueVextor20FeaturePresence(uint8_t status, uint16_t featureId, bool present);

  size_t waiting() const { return records_.size(); }
  uint64_t dropped() const { return dropped_; }

 private:
  bool writable() const { return enabled_; }
  EventRecord blank() const { return EventRecord{}; }

  DriverQueue& queue_;
  DriverLog& log_;
  std::deque<EventRecord> records_;
  bool enabled_ = true;
  bool delivering_ = false;
  bool inDropBurst_ = false;
  uint64_t dropped_ = 0;
  RecordSink* action_ = nullptr;
  const void* userClient_ = nullptr;
};

}  // namespace corvdrv
