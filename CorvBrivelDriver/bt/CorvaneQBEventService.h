#pragma once
// The per-device hub: the device driver's reports become records for the agent and
// posted input; the agent's requests (through its user client) change pointer, wheel
// and keyboard behaviour, post input and talk Vextor 2.0.
//
// One agent client at a time holds the service; another client's open is refused.
// When the holder goes (close, hang-up or stop) the device is put back to neutral:
// touch mode 0 (when one was set), no buttons disabled, wheel on, buttons unswapped,
// wheel not inverted, held buttons released.

#include <cstdint>
#include <memory>

#include "CorvBrivelDriver/bt/CorvaneQBHIKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBHIPointing.h"
#include "CorvBrivelDriver/bt/CorvaneQBLLEventQueue.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/RecordSink.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver__Common;

class CorvaneQBEventService {
 public:
  static constexpr int32_t kStartPointerResolution = 800 * 0x10000;
  static constexpr int32_t kStartPointerAcceleration = 0xB000;  // 0.6875
  static constexpr int32_t kStartSpeedMultiplier = 0x10000;

  CorvaneQBEventService(CorvaneQBBTHIDDriver__Common& driver, DriverQueue& queue, DriverLog& log);
  ~CorvaneQBEventService();
  CorvaneQBEventService(const CorvaneQBEventService&) = delete;
  CorvaneQBEventService& operator=(const CorvaneQBEventService&) = delete;

  // Creates the pointing and keyboard objects and switches the driver's HID processing on.
  void setProvider();
  uint32_t version() const { return 0x10000; }

  // Agent connections; `client` identifies the user client.
  bool open(const void* client, uint32_t mode);
  void close(const void* client);
  bool isOpen() const { return opener_ != nullptr; }
  bool isOpen(const void* client) const { return client && opener_ == client; }
  void setUserClient(const void* client);
  void forgetUserClient(const void* client);
  void getEvent(RecordSink* action);
  // The device is going: the holder is let go and nothing more is done.
  void stop();

  // Report operations of the device driver.
  void sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons, uint32_t length,
                       const uint8_t* data);
  void sendMouseButtons(uint8_t buttons);
  void sendMouseWheel(int32_t vertical, int32_t horizontal);
  void setAlphaLockFeedback(bool on);
  void setCapsLockFeedback(bool on);
  void sendFnFunction(uint16_t code);
  void setBatteryLevel(uint32_t percent);
  void notifyVextor20FeaturePresence(uint8_t status, uint16_t featureId, uint8_t featureIndex);
  void notifyVextor20Report(const LLVextor20FeatureStruct* feature);

  // Agent operations.
  void queryVextor20Feature(uint16_t featureId);
  void sendVextor20Feature(const LLVextor20FeatureStruct* feature);
  void setPointerResolution(int32_t r);
  void setPointerAxis(int32_t cosine, int32_t sine);
  void setPointerAcceleration(int32_t a);
  void setPointerSpeedMultiplier(int32_t m);
  void setScrollResolution(int32_t r);
  void setCapsLockShifts(bool on);
  void setExchangeCommandAndOption(bool on);
  void setExchangeKeysOne(bool on);
  void requestStates(bool flag);
  void setTouchMode(int32_t mode);
  void disableMouseButtons(uint32_t disable, uint32_t primary);
  void disableMouseWheel(bool on);
  void invertMouseWheel(bool on);
  void swapPrimaryMouseButton(bool on);

  // Posting operations.
  bool postPointing(int32_t dx, int32_t dy, uint64_t time);
  bool _postHIDPointerEvent(int32_t dx, int32_t dy, uint32_t flags, uint64_t time);
  void postMouseButton(int button, bool down, uint64_t time);
  void postMouseButtonDouble(int button, bool down, uint64_t time);
  void postMouseButtonTriple(int button, bool down, uint64_t time);
  void postMouseButtonLock(int button, bool down, uint64_t time);
  void postMouseButtons(uint32_t bits, uint64_t time);
  void postMouseKey(uint16_t page, uint16_t usage, bool down, uint64_t time);
  void postMouseWheel(int32_t vertical, int32_t horizontal, bool accelerate, uint32_t phase, uint64_t time);
  void postTrackpadPointer(int32_t dx, int32_t dy, uint64_t time);
  void postKeyboardKey(uint16_t page, uint16_t usage, bool down, uint64_t time);
  void postKeyboardWheel(int32_t delta, uint64_t time);

  CorvaneQBHIPointing* pointing() const { return pointing_.get(); }
  CorvaneQBHIKeyboard* keyboard() const { return keyboard_.get(); }
  CorvaneQBLLEventQueue* eventQueue() const { return queue_.get(); }
  int32_t pointerResolution() const { return pointerResolution_; }
  int32_t scrollResolution() const { return scrollResolution_; }
  int32_t pointerAcceleration() const { return pointerAcceleration_; }
  int32_t speedMultiplier() const { return speedMultiplier_; }
  bool terminating() const { return terminating_; }
  uint64_t now() const { return uptimeNs(driverQueue_); }

 private:
  void resetToNeutral();
  void terminateQueue();

  CorvaneQBBTHIDDriver__Common& driver_;
  DriverQueue& driverQueue_;
  DriverLog& log_;
  std::unique_ptr<CorvaneQBHIPointing> pointing_;
  std::unique_ptr<CorvaneQBHIKeyboard> keyboard_;
  std::unique_ptr<CorvaneQBLLEventQueue> queue_;
  int32_t pointerResolution_ = kStartPointerResolution;
  int32_t speedMultiplier_ = kStartSpeedMultiplier;
  int32_t scrollResolution_ = 0;
  int32_t pointerAcceleration_ = kStartPointerAcceleration;
  bool exchangeCommandAndOption_ = false;
  bool touchModeSet_ = false;
  bool terminating_ = false;
  const void* userClient_ = nullptr;
  const void* opener_ = nullptr;
};

}  // namespace corvdrv
