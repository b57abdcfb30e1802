#include "CorvBrivelDriver/bt/CorvaneQBHIKeyboard.h"

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"

namespace corvdrv {

CorvaneQBHIKeyboard::CorvaneQBHIKeyboard(HidEventSink* target, CorvaneQBEventService* service)
    : target_(target), service_(service) {}

void CorvaneQBHIKeyboard::handleKeyboardKey(uint32_t page, uint32_t usage, bool down, uint64_t time) {
  if (page == kKeyboardPage) {
    if (usage == kCapsLock && capsLockShifts_) usage = kLeftShift;
    if (exchangeKeysOne_) {
      if (usage == kGraveAccent)
        usage = kNonUsBackslash;
      else if (usage == kNonUsBackslash)
        usage = kGraveAccent;
    }
  }
  doKeyCode(page, usage, down, time);
}

void CorvaneQBHIKeyboard::doKeyCode(uint32_t page, uint32_t usage, bool down, uint64_t time) {
  if (target_) target_->dispatchKeyboardEvent(time, page, usage, down);
}

void CorvaneQBHIKeyboard::setAlphaLockFeedback(bool on) {
  if (service_) service_->setAlphaLockFeedback(on);
}

}  // namespace corvdrv
