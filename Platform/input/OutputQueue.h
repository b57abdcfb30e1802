#pragma once
// The injector's one ordered output queue. Every call from any thread queues a command
// and returns at once; the queue's thread turns the commands into evdev frames, in the
// order of the calls, through one VirtualInput and one sink. A wait is a command too:
// it holds back the commands queued after it for its duration, on the queue's timer,
// so no caller ever sleeps and a sequence keeps its order and its spacing.
//
// When the sink is not available (no /dev/uinput), the queue says so in one log line
// when it is made; every call then returns false and nothing is queued.
//
// The queue runs on a run loop: its own thread in the agent (`onOwnThread`), a
// ManualRunLoop on a FakeClock in tests. Destroying the queue stops it: the commands
// still queued run at once (their waits skipped), then every key and button still down
// is released.

#include <chrono>
#include <cstdint>
#include <memory>

#include "Platform/input/EventSink.h"
#include "Platform/input/VirtualInput.h"
#include "Platform/runloop/RunLoop.h"

namespace runloop {
class SerialQueue;
}

namespace input {

class KeyboardLayout;

class OutputQueue {
 public:
  OutputQueue(runloop::RunLoop& loop, std::unique_ptr<EventSink> sink);
  // A queue on a thread of its own ("corv-inject").
  static std::unique_ptr<OutputQueue> onOwnThread(std::unique_ptr<EventSink> sink);
  ~OutputQueue();
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  bool available() const;

  bool key(VirtualDevice device, uint16_t code, KeyAction action, ModifierSet chord = 0);
  bool holdModifiers(ModifierSet modifiers, bool press);
  bool motion(int32_t dx, int32_t dy);
  bool scroll(int32_t wheel, int32_t hwheel, int32_t wheelHiRes, int32_t hwheelHiRes);
  bool wait(runloop::Duration duration);
  // Releases every key and button held, in order with the calls before it. The agent
  // calls it when a device disconnects, when the session locks and when it stops.
  bool releaseAll();
  // The modifier keys the virtual keyboard holds down now (the commands applied so far).
  ModifierSet heldModifiers() const;

  // The layout that key codes are corrected for; none: codes stay as given.
  void setKeyboardLayout(std::shared_ptr<KeyboardLayout> layout);
  std::shared_ptr<KeyboardLayout> keyboardLayout() const;

  struct Core;

 private:
  OutputQueue(std::unique_ptr<runloop::SerialQueue> thread, std::unique_ptr<EventSink> sink);
  void reportUnavailable() const;

  std::unique_ptr<runloop::SerialQueue> thread_;  // when the queue has its own thread
  std::shared_ptr<Core> core_;
};

}  // namespace input
