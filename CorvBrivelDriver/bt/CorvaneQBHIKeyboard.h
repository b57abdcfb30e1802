#pragma once
// Keys of one device turned into system keyboard events, with the agent's settings:
// caps lock as left Shift, and the exchange of the keys-one pair (grave accent and the
// non-US backslash). The Command/Option exchange is kept but, as the modifier posting
// passes no exchange, has no effect here.

#include <cstdint>

#include "CorvBrivelDriver/ports/HidEventSink.h"

namespace corvdrv {

class CorvaneQBEventService;

class CorvaneQBHIKeyboard {
 public:
  static constexpr uint32_t kKeyboardPage = 7;
  static constexpr uint32_t kCapsLock = 0x39;
  static constexpr uint32_t kLeftShift = 0xE1;
  static constexpr uint32_t kLeftControl = 0xE0;
  static constexpr uint32_t kGraveAccent = 0x35;
  static constexpr uint32_t kNonUsBackslash = 0x64;

  CorvaneQBHIKeyboard(HidEventSink* target, CorvaneQBEventService* service);

  void setCapsLockShifts(bool on) { capsLockShifts_ = on; }
  void setExchangeCommandAndOption(bool on) { exchangeCommandAndOption_ = on; }
  void setExchangeKeysOne(bool on) { exchangeKeysOne_ = on; }
  bool capsLockShifts() const { return capsLockShifts_; }
  bool exchangeCommandAndOption() const { return exchangeCommandAndOption_; }
  bool exchangeKeysOne() const { return exchangeKeysOne_; }

  void handleKeyboardKey(uint32_t page, uint32_t usage, bool down, uint64_t time);
  void doKeyCode(uint32_t page, uint32_t usage, bool down, uint64_t time);
  // The system changed the caps-lock light.
  void setAlphaLockFeedback(bool on);
  CorvaneQBEventService* eventService() const { return service_; }

 private:
  HidEventSink* target_;
  CorvaneQBEventService* service_;
  bool capsLockShifts_ = false;
  bool exchangeCommandAndOption_ = true;
  bool exchangeKeysOne_ = false;
};

}  // namespace corvdrv
