#pragma once
// Auto-repeat of a held control: while a control whose task can repeat is held, its task
// runs again once after a delay and then at a fixed interval, until the control is
// released or the device disconnects.
//
//            press                      delay timer
//   KeyUp ----------> KeyDown -----------------------> KeyRepeating --+
//     ^                 |                                  |  ^       | repeat timer:
//     +-----------------+----------------------------------+  +-------+ owner runs the
//         release or disconnected                                        task (repeat)
//
// KeyDown owns a one-shot timer (the delay), KeyRepeating a repeating one (the
// interval): entering the state arms it, leaving it cancels it. A press while down or
// repeating changes nothing. Timers run on the run loop that delivers key reports, so a
// timer and a release never overlap.
//
// Delay and interval: the values given to the machine (a plug-in's declaration) win; -1
// stands for the default, which is the user's system key-repeat preference when there
// is one, else 1000 ms and 150 ms.

#include <chrono>
#include <cstdint>

#include "Platform/runloop/RunLoop.h"

class SystemKeyRepeat;

// The owner of the machines, which executes the repeats.
class StateMachineActions {
 public:
  virtual ~StateMachineActions() = default;
  virtual void onKeyPressedRepeat(std::uint32_t controlId, bool repeat) = 0;
};

class AutoRepeatStateMachine {
 public:
  enum class State { KeyUp, KeyDown, KeyRepeating };
  enum class Event { KeyPressed, KeyReleased, Disconnected, DelayTimer, RepeatTimer };

  static constexpr std::int32_t kUseDefault = -1;
  static constexpr std::chrono::milliseconds kDefaultDelay{1000};
  static constexpr std::chrono::milliseconds kDefaultRepeat{150};

  // `systemRepeat` may be null (no system preference); it must outlive the machine.
  AutoRepeatStateMachine(StateMachineActions& machineActions, std::uint32_t controlId,
                         std::int32_t delayMilliseconds, std::int32_t repeatMilliseconds,
                         runloop::RunLoop& loop, const SystemKeyRepeat* systemRepeat);
  ~AutoRepeatStateMachine();
  AutoRepeatStateMachine(const AutoRepeatStateMachine&) = delete;
  AutoRepeatStateMachine& operator=(const AutoRepeatStateMachine&) = delete;

  void onKeyPressedEvent() { handleEvent(Event::KeyPressed); }
  void onKeyReleasedEvent() { handleEvent(Event::KeyReleased); }
  void onDisconnected() { handleEvent(Event::Disconnected); }
  // Stops the timers and returns to KeyUp without running anything.
  void deInit();

  State state() const { return state_; }
  bool hasTimer() const;
  std::uint32_t ctrlId() const { return controlId_; }
  std::int32_t delayMilliseconds() const { return delayMilliseconds_; }
  void setDelayMilliseconds(std::int32_t ms) { delayMilliseconds_ = ms; }
  std::int32_t repeatMilliseconds() const { return repeatMilliseconds_; }
  void setRepeatMilliseconds(std::int32_t ms) { repeatMilliseconds_ = ms; }

  // The delay and interval the machine uses when it next arms a timer.
  std::chrono::milliseconds effectiveDelay() const;
  std::chrono::milliseconds effectiveRepeat() const;

  static const char* stateToStr(State state);
  static const char* eventToStr(Event event);

 private:
  void handleEvent(Event event);
  State handleKeyUp(Event event);
  State handleKeyDown(Event event);
  State handleKeyRepeating(Event event);
  void enterState(State state);
  void exitState(State state);
  void logBug(Event event) const;

  StateMachineActions& machineActions_;
  const std::uint32_t controlId_;
  std::int32_t delayMilliseconds_;
  std::int32_t repeatMilliseconds_;
  runloop::RunLoop& loop_;
  const SystemKeyRepeat* systemRepeat_;
  State state_ = State::KeyUp;
  runloop::SourceRef timer_;
};
