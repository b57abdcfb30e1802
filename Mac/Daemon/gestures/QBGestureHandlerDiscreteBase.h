#pragma once
// The base of the handlers that turn movement into separate commands: it accumulates the
// movement, locks the gesture to one axis and calls one step operation each time the
// accumulated movement passes the step threshold.
//
// States (the pause overlays both):
//
//   Idle --movement past the start threshold--> Locked --movement past the step--> step
//    ^  ^                                         |  |
//    |  +------------- restart -------------------+  | requirePause
//    |                                               v
//    +------------- end / start ---------------- LockedPaused / IdlePaused
//
//   - start: sums, pause and started flag cleared (the lock flags stay), -> Idle;
//   - end:   release time recorded, onGestureEnded, lock flags cleared, -> Idle;
//   - restart (allowGestureToRestart): lock flags and sums cleared, paused stays paused;
//   - requirePause: sums cleared, the direction of the last step remembered;
//   - a movement while paused ends the pause when 200 ms passed since the last accepted
//     movement or when it turns to another direction; otherwise it is swallowed.
//
// Thresholds: buttons in millimetres of travel at the device's DPI (start 3 mm, step
// 4 mm; no start distance when only one axis is allowed); the thumbwheel from its
// sensitivity; none for the dial in ratchet mode (gesture 19001).

#include <cstdint>
#include <string>

#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class QBGestureHandlerDiscreteBase : public QBGestureHandlerBase {
 public:
  enum class State { Idle, Locked, IdlePaused, LockedPaused };
  enum class Event { Start, Movement, End, Restart, RequirePause };
  static const char* stateName(State state);
  static const char* eventName(Event event);

  explicit QBGestureHandlerDiscreteBase(GestureDevice* device);
  ~QBGestureHandlerDiscreteBase() override;

  static constexpr std::int32_t handlerID() { return 0; }

  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(unsigned index, unsigned gesture,
                                                                          int eventType, int period, int dx, int dy,
                                                                          int dist, int angle,
                                                                          const AssignmentData& data) override;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void stopPendingGesture() override;

  void setAllowedDirectionsHorizontalVertical(bool horizontal, bool vertical);
  void setInvertedHorizontal(bool inverted) { horizontalFactor_ = inverted ? -1 : 1; }
  int unitsPerMM(int millimetres) const;
  virtual int buttonGestureStartThresholdInMm() const { return 3; }
  virtual int buttonGestureActionThresholdInMm() const { return 4; }
  virtual int thumbwheelGestureStartThresholdFastest() const { return 5; }
  virtual int thumbwheelGestureStartThresholdSlowest() const { return 40; }
  virtual int thumbwheelGestureActionThresholdFastest() const { return 5; }
  virtual int thumbwheelGestureActionThresholdSlowest() const { return 25; }
  int thumbwheelGestureStartThreshold() const;
  int thumbwheelGestureActionThreshold() const;
  virtual int applyThumbwheelAcceleration(int d) const;
  virtual int applyXAcceleration(int d) const;
  virtual int applyYAcceleration(int d) const;
  int determineDirectionFromSigmaDxAndSigmaDy(int dx, int dy) const;

  // Direction codes: 0 unknown, 1 up, 2 down, 3 left, 4 right.
  static const char* directionName(int direction);

  // Step operations (argument: the direction of the step before, 0 for the first).
  virtual void onLeftActionWithPreviousDirection(int /*previous*/) {}
  virtual void onRightActionWithPreviousDirection(int /*previous*/) {}
  virtual void onUpActionWithPreviousDirection(int /*previous*/) {}
  virtual void onDownActionWithPreviousDirection(int /*previous*/) {}
  // Hooks: at the lock and at the end of a gesture. Both clear currentRatchets.
  virtual void onGestureStarted() { currentRatchets = 0; }
  virtual void onGestureEnded() { currentRatchets = 0; }

  void allowGestureToRestart();
  void requirePause();
  void endGesture();

  State state() const { return state_; }
  bool gestureStarted() const { return state_ == State::Locked || state_ == State::LockedPaused; }
  bool requiresPause() const { return state_ == State::IdlePaused || state_ == State::LockedPaused; }
  bool horizontalLocked() const { return horizontalLocked_; }
  bool verticalLocked() const { return verticalLocked_; }
  bool thresholdReachedAtLeastOnce() const { return thresholdReachedAtLeastOnce_; }
  int sigmaDx() const { return sigmaDx_; }
  int sigmaDy() const { return sigmaDy_; }
  unsigned gid() const { return gid_; }
  int currentDPI() const { return currentDPI_; }
  int previousGestureDirection() const { return previousGestureDirection_; }
  void setPreviousGestureDirection(int direction) { previousGestureDirection_ = direction; }
  std::int64_t buttonPressDurationInMs() const;

  int thumbwheelSensitivity = 0;
  int additionalSensitivityFactorPercent = 100;
  int maxRatchets = -1;
  int currentRatchets = 0;
  AssignmentData assignmentData;
  std::string gestureGroupID;

 protected:
  // Sets the state, logging the transition.
  void enter(State next, Event cause);
  // One movement through the lock and step rules (the state is Idle or Locked).
  void accumulateAndStep(int dx, int dy, int startThreshold, int actionThreshold);
  bool needMorePauseWithDxWithDy(int dx, int dy);
  void step(int direction);

  int currentDPI_ = 0;

 private:
  State state_ = State::Idle;
  bool horizontalLocked_ = false;
  bool verticalLocked_ = false;
  int sigmaDx_ = 0;
  int sigmaDy_ = 0;
  int previousGestureDirection_ = 0;
  bool thresholdReachedAtLeastOnce_ = false;
  bool horizontal_ = true;
  bool vertical_ = true;
  std::uint64_t buttonPressedTime_ = 0;
  std::uint64_t buttonReleasedTime_ = 0;
  int horizontalFactor_ = 1;
  unsigned gid_ = 0;
  std::uint64_t lastMouseTime_ = 0;
  int directionOfPause_ = 0;
};
