#pragma once
// System and desktop tasks: the desktop's views (overview of windows, windows of the
// application in front, launcher, desktop, notification list), switching virtual
// desktops and browser pages, looking a word up, zooming smartly, file search and the
// next keyboard input source. None reads assignment data. They go through the desktop
// commands of their context (LinuxDesktopCommands in the agent) or the desktop services
// (ActionPlatform); views the desktop does not have are recorded no-ops.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

// A stateless desktop task that may run in a custom gesture, with a wait after it.
class QBGestureDesktopActionBase : public QBStatelessActionBase {
 public:
  static bool canAutoRepeatInCustomGesture() { return true; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
};

class QBMissionControlAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBMissionControlAction"; }
  static bool requiresPauseBeforeRepeating() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBAppExposeAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBAppExposeAction"; }
  static bool requiresPauseBeforeRepeating() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBShowDesktopAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBShowDesktopAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBLaunchPadAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBLaunchPadAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBDashboardAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBDashboardAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBNextDesktopAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBNextDesktopAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBPreviousDesktopAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBPreviousDesktopAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};

// Tilt controls: the back button (83) and the wheel's left tilt (91) count as left, every
// other control as right.
bool isLeftTiltControl(std::int32_t controlId);

class QBTiltSwitchBetweenDesktopsAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBTiltSwitchBetweenDesktopsAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                    std::int32_t controlId);
};
// Runs the registry's class of task 59 (left) or 61 (right).
class QBTiltSwitchBetweenPagesAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBTiltSwitchBetweenPagesAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                    std::int32_t controlId);
};

// Back and forward in browsers and file managers: the keyboard's Back and Forward keys.
struct QBBrowserNavigationBase {
  static void executeAction(ActionInjector& injector, bool back);
};
class QBBrowserBackAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBBrowserBackAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBBrowserNavigationBase::executeAction(context.injector, true);
  }
};
class QBBrowserForwardAction : public QBGestureDesktopActionBase {
 public:
  static std::string_view className() { return "QBBrowserForwardAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBBrowserNavigationBase::executeAction(context.injector, false);
  }
};

// Stateful, acting on the press only: the notification list opens or closes once per
// press however long the control is held.
class QBNotificationCenterToggleAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBNotificationCenterToggleAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool canAutoRepeatInCustomGesture() { return true; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static bool requiresPauseBeforeRepeating() { return true; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};

class QBLookupAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBLookupAction"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBSmartZoomAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBSmartZoomAction"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBFinderSearchWindowAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBFinderSearchWindowAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBInputSourceCycleAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBInputSourceCycleAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
