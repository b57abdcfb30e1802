#pragma once
// The keyboard dial's gestures, made from its raw inputs (proximity, touch, tap, press and
// rotation, decoded by the host): a touch, a tap, a rotation with its start and end, a
// short press, and a press-and-turn with its start and end. A small movement right after
// a touch becomes a rotation once it lasted 101 ms or moved more than 9 slots; a press
// turns into a press-and-turn when the device reports it long or it moved more than 9
// slots. The end of a rotation is held for a 0.2 s confirmation window, so a finger lifted
// and put back on the dial continues the same rotation.
//
//   NoGesture --touch--> Touching --turn--> RotatingWaitingForPress --threshold--> Rotating
//   Touching/RotatingWaitingForPress --press--> Pressing --long/threshold--> PressingAndRotating
//   Pressing --release--> WaitingForLift (OnPress) --lift--> NoGesture
//   Rotating --lift--> RotatingLifted --stop--> ConfirmEndOfRotate
//   Rotating --stop--> RotatingStopped --lift--> ConfirmEndOfRotate
//   ConfirmEndOfRotate --0.2 s--> NoGesture (rotation end, touch end)
//   ConfirmEndOfRotate --touch--> RotatingLiftTouch --turn--> Rotating
//   RotatingLifted --touch--> RotatingResumed
//   (press-and-turn: the same with PressingAndRotating*, ConfirmEndOfPressAndRotate)
//
// The machine knows nothing of plug-ins, tasks or devices: it reports gestures through
// StateMachineActions. The confirm-end timer is a one-shot timer of the run loop that
// feeds the inputs, so its alarm never interleaves with them; the times come from that
// loop's monotonic clock. The machine takes no lock: use it on that loop's thread only.

#include <cstdint>
#include <functional>

#include "Platform/runloop/RunLoop.h"

class VantorStateMachine {
 public:
  enum VantorState : std::uint32_t {
    NoGesture = 0,
    Touching = 1,
    Pressing = 2,
    Rotating = 3,
    PressingAndRotating = 4,
    RotatingWaitingForPress = 5,
    WaitingForLift = 6,
    ConfirmEndOfRotate = 7,
    ConfirmEndOfPressAndRotate = 8,
    RotatingLifted = 9,
    RotatingStopped = 10,
    RotatingLiftTouch = 11,
    PressingAndRotatingLifted = 12,
    PressingAndRotatingStopped = 13,
    RotatingResumed = 14,
  };

  class StateMachineActions {
   public:
    virtual ~StateMachineActions() = default;
    virtual void OnTouch(bool touching) = 0;
    virtual void OnTap() = 0;
    // start: the slot delta of the report that started it and the accumulated ratchet;
    // end: false, 0, 0.
    virtual void OnRotateStartStop(bool start, int slot, int ratchet) = 0;
    virtual void OnRotate(int slot, int ratchet) = 0;
    virtual void OnPressTurnStartStop(bool start, int slot, int ratchet) = 0;
    virtual void OnPressTurn(int slot, int ratchet) = 0;
    virtual void OnPress() = 0;
  };

  static constexpr runloop::Duration kConfirmEndWindow = std::chrono::milliseconds(200);
  // The rotate threshold's time: more than this since the touch.
  static constexpr runloop::Duration kRotateThresholdTime = std::chrono::nanoseconds(100'999'999);
  static constexpr int kSlotThreshold = 9;

  // `loop` (which outlives the machine) runs the confirm-end timer and gives the time.
  VantorStateMachine(StateMachineActions* actions, runloop::RunLoop& loop);
  ~VantorStateMachine();
  VantorStateMachine(const VantorStateMachine&) = delete;
  VantorStateMachine& operator=(const VantorStateMachine&) = delete;

  void TouchStart();
  void TouchStop();
  void PressStart();
  void PressLong();
  void PressStop();
  void RotateStart(int slot, int ratchet, int speed) { RotateProgress(slot, ratchet, speed); }
  void RotateProgress(int slot, int ratchet, int speed);
  void RotateStop();
  void RotateInactive();
  void Tap();
  void ProximityStart() {}
  void ProximityStop();
  // The confirmation window ran out (the confirm-end timer's callback).
  void Alarm();

  VantorState state() const { return state_; }
  bool confirmEndTimerRunning() const;
  static const char* VantorStateString(std::uint32_t state);

 private:
  // The inputs that carry no data; a turn's progress is handled by RotateProgress itself.
  enum Event : std::uint8_t {
    TouchStartEvent,
    TouchStopEvent,
    PressStartEvent,
    RotateStopEvent,
    RotateInactiveEvent,
    TapEvent,
  };
  // What a transition does besides changing the state: the first four before it (a log
  // line, the confirm-end timer stopped), the callbacks after it.
  enum Effect : std::uint8_t {
    NoEffect,
    ResumeRotateAfterConfirm,
    ResumePressTurnAfterConfirm,
    ResumeRotateAfterLift,
    ResumePressTurnAfterLift,
    InsertMissingStop,
    TouchBegins,
    TouchEnds,
    RotationEnds,
    Tapped,
    RotationEndsInTap,
  };
  struct Transition;
  static const Transition kTransitions[];

  void Handle(Event event);
  void SwitchState(VantorState state);
  bool RotateThresholdMet() const;
  bool PressTurnThresholdMet() const;
  void StartConfirmEndTimer();
  void StopConfirmEndTimer();
  runloop::TimePoint now() const;
  long long millisecondsSince(runloop::TimePoint then) const;

  VantorState state_ = NoGesture;
  StateMachineActions* actions_;
  runloop::RunLoop& loop_;
  runloop::TimePoint touchStartTime{};
  runloop::TimePoint touchStopTime{};
  int accumulatedSlots = 0;
  int accumulatedRatchet = 0;
  runloop::SourceRef confirmEndTimer;
};
