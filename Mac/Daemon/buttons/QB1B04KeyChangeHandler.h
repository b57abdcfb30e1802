#pragma once
// The road from a diverted control to its task.
//
// The device reports the set of diverted controls held down, four slots with 0 for an
// empty one. Each report is compared with the previous one: new controls run their
// task (presses first, in report order), vanished controls end it (in the order of the
// previous report), and a report of zeros only tells the key-events delegate that all
// keys are up. A control whose task can repeat has an auto-repeat machine that runs the
// task again while the control is held.
//
// Also here: the control -> task table of the last settings pass, raw pointer movement
// of a held control handed to the raw-XY delegate, and simulated presses.
//
// Everything runs on the main run loop; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/Daemon/buttons/AutoRepeatStateMachine.h"
#include "Mac/Daemon/buttons/QB1B04KeyEventsProtocol.h"
#include "Mac/Daemon/buttons/ControlsFeatureHost.h"

class SystemKeyRepeat;

class QB1B04KeyChangeHandler final : public StateMachineActions {
 public:
  using ControlIds = std::vector<std::uint32_t>;

  // Tasks whose controls get no raw wheel reporting while held, and the horizontal
  // scrolling tasks.
  static bool isRawWheelExcludedTask(std::int32_t taskId);
  static bool isScrollTask(std::int32_t taskId);

  // `systemRepeat` may be null; host, loop and systemRepeat must outlive the handler.
  QB1B04KeyChangeHandler(ControlsFeatureHost& host, runloop::RunLoop& loop, const SystemKeyRepeat* systemRepeat);
  ~QB1B04KeyChangeHandler() override;
  // The preference the auto-repeats of later presses follow (null: the defaults).
  void setSystemKeyRepeat(const SystemKeyRepeat* systemRepeat) { systemRepeat_ = systemRepeat; }

  // A whole report (used by simulated presses): presses, releases, new set, all-released.
  void onKeyChange(const ControlIds& report);
  // The raw-wheel key-change manager's three calls per report.
  void onKeyChangePressButtonHandler(std::uint32_t controlId);
  void onKeyChangeReleaseButtonHandler(std::uint32_t controlId);
  void onKeyChangeHandlerEnd(const ControlIds& report);

  // Runs the control's task (repeat: an auto-repeat tick).
  void onKeyPressedRepeat(std::uint32_t controlId, bool repeat) override;
  // Ends the control's task.
  void onKeyReleased(std::uint32_t controlId);

  // A simulated press or release of a control, through the same road as a report.
  void pressButtonPressed(std::uint32_t controlId, bool pressed);

  const ControlIds& lastKeyChangeControlIds() const { return lastKeyChangeControlIds_; }
  bool areButtonsPressed() const;
  bool isButtonPressed(std::uint32_t controlId) const;
  bool isRawWheelTaskIDForControlID(std::uint32_t controlId) const;
  bool isScrollForControlID(std::uint32_t controlId) const;

  // Raw pointer movement of a held control: to the raw-XY delegate, else dropped.
  void onRawXY(std::int32_t dx, std::int32_t dy);

  // The device disconnected: machines back to key-up, pressed set emptied; no task is
  // ended and the delegate is not told.
  void onDisconnected();
  // The device was removed: every machine stops its timers.
  void onDeviceRemoved();

  // Settings pass: the controls' preferences in force (the settings' "controlIDPreferences",
  // kept until the next pass; presses read their assignment data from it), each
  // control's task, and its auto-repeat machine.
  void setControlPreferences(plist::Value controlIDPreferences);
  void configureActionForCtrlId(std::int32_t taskId, std::uint32_t controlId);
  std::optional<std::int32_t> taskForControl(std::uint32_t controlId) const;
  const std::map<std::uint32_t, std::int32_t>& controlTasks() const { return ctrlIdToTask_; }
  // The class that carries out a task (none: nullptr), as the device's task runner answers.
  const QBActionClass* actionClassForTask(std::int32_t taskId) const { return host_.actionClassForTask(taskId); }
  void setupAutoRepeatForControlId(std::uint32_t controlId, std::int32_t taskId);
  // The control goes back to the device: released first when held (its task ends), then
  // without a task or auto-repeat machine.
  void forgetControl(std::uint32_t controlId);
  AutoRepeatStateMachine* autoRepeatMachine(std::uint32_t controlId) const;

  // Devices that count their own presses (analytics key events) are not counted here.
  void setHaveAnalyticsSupport(bool value) { haveAnalyticsSupport_ = value; }
  void setCountsClicks(bool value) { countsClicks_ = value; }

  std::shared_ptr<QB1B04KeyEventsProtocol> keyEventsDelegate;
  std::weak_ptr<QB1B04EventsProtocol2> rawXYDelegate;

 private:
  void pressControl(std::uint32_t controlId);
  bool pressAllowed(std::uint32_t controlId);
  void releaseControl(std::uint32_t controlId);
  // The control's assignment data for the task from its preferences, else the task's
  // default data (kept in `fallback`); nullptr when the preferences have no entry for
  // the control.
  const AssignmentData* assignmentDataFor(std::uint32_t controlId, std::int32_t taskId,
                                          AssignmentData& fallback) const;
  bool isWheelDisturbanceControl(std::uint32_t controlId) const;

  ControlsFeatureHost& host_;
  runloop::RunLoop& loop_;
  const SystemKeyRepeat* systemRepeat_;
  plist::Value controlPreferences_;
  std::map<std::uint32_t, std::int32_t> ctrlIdToTask_;
  std::map<std::uint32_t, std::unique_ptr<AutoRepeatStateMachine>> ctrlIdToAutoRepeatStateMachine_;
  ControlIds lastKeyChangeControlIds_;
  bool haveAnalyticsSupport_ = false;
  bool countsClicks_ = false;
};
