/*
 * Carries out desktop and navigation tasks by passing each to the facility that can do it:
 * input::QBInjector for window overviews, the launcher and workspace switches, evdev keys for
 * browser pages, the chord table for the search window, and the platform's input sources for the
 * keyboard layout. The handlers work from their arguments, except the notification toggle, which
 * follows presses and stores the control id. The two tilt tasks get their direction from the
 * control id through isLeftTiltControl. Look up and smart zoom are only recorded as no-ops. The
 * table at the end ties the classes to task ids.
 */
#include "Mac/Daemon/actions/DesktopActions.h"

#include <linux/input-event-codes.h>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

// Takes only the desktop from the context, as do the next four handlers. The assignment data and
// control id play no part, so two controls with this task act alike.
void QBMissionControlAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                                   std::int32_t) {
  input::QBInjector::InjectMissionControl(context.desktop);
}

void QBAppExposeAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                              std::int32_t) {
  input::QBInjector::InjectAppExpose(context.desktop);
}

void QBShowDesktopAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                                std::int32_t) {
  input::QBInjector::InjectShowDesktop(context.desktop);
}

void QBLaunchPadAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                              std::int32_t) {
  input::QBInjector::InjectLaunchpad(context.desktop);
}

void QBDashboardAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                              std::int32_t) {
  input::QBInjector::InjectDashboard(context.desktop);
}

// Workspace switches are also given the injectors' queue, which the calls above do not take.
void QBNextDesktopAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                                std::int32_t) {
  input::QBInjector::InjectMoveToRightSpace(context.desktop, context.injectors.queue());
}

void QBPreviousDesktopAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                    QBDravikDevice*, std::int32_t) {
  input::QBInjector::InjectMoveToLeftSpace(context.desktop, context.injectors.queue());
}

// Clearing bit 3 lets one comparison match two ids: 83 has that bit clear already, and 91 & ~8 is
// 83 as well. Other ids are not left; 93, for example, becomes 85.
bool isLeftTiltControl(std::int32_t controlId) { return (controlId & ~0x8) == 83; }

void QBTiltSwitchBetweenDesktopsAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                              QBDravikDevice*, std::int32_t controlId) {
  if (isLeftTiltControl(controlId)) {
    input::QBInjector::InjectMoveToLeftSpace(context.desktop, context.injectors.queue());
  } else {
    // Taken for every id that is not 83 or 91, so a control that does not tilt at all moves right
    // too.
    input::QBInjector::InjectMoveToRightSpace(context.desktop, context.injectors.queue());
  }
}

void QBTiltSwitchBetweenPagesAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                           QBDravikDevice*, std::int32_t controlId) {
  // The tilt runs the browser's back (task 59) or forward (task 61) page.
  const bool back = isLeftTiltControl(controlId);
  // Calls the shared helper directly instead of starting task 59 or 61 through the registry. An id
  // that is not a left tilt goes forward.
  QBBrowserNavigationBase::executeAction(context.injector, back);
}

// Uses the kernel's own back and forward key codes, so no modifiers and no entry in the chord
// table are involved.
void QBBrowserNavigationBase::executeAction(ActionInjector& injector, bool back) {
  injector.postEvdevKey(back ? KEY_BACK : KEY_FORWARD);
}

void QBNotificationCenterToggleAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*,
                                                                     bool pressed, std::int32_t controlId) {
  // The injected action is a toggle: acting on the release as well would undo what the press did.
  if (!pressed) return;
  ctrlID_ = controlId;
  input::QBInjector::injectNotificationCenterToggle(context_.desktop);
}

// Injects nothing; the task is only put on record, so an assignment to it still has a class to
// run.
void QBLookupAction::executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) {
  recordNoOp("QBLookupAction", "LookUp");
}

void QBSmartZoomAction::executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) {
  recordNoOp("QBSmartZoomAction", "SmartZoom");
}

void QBFinderSearchWindowAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                       QBDravikDevice*, std::int32_t) {
  // The chord id 2001 is also this task's id in the table below. The result goes to the trace
  // only; the caller does not learn of it.
  const bool shown =
      postChordOrRecordNoOp(context.injector, context.chords, 2001, "QBFinderSearchWindowAction", "SearchWindow");
  corv::trace("QBFinderSearchWindowAction", 2, "showSearchResultsForQueryString returns: %d", shown ? 1 : 0);
}

void QBInputSourceCycleAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                     QBDravikDevice*, std::int32_t) {
  const auto& inputSources = context.platform.inputSources;
  // The pointer may be empty, so it is tested before the call. An empty pointer and a selectNext
  // that returns false end in the same recorded no-op below.
  if (inputSources && inputSources->selectNext()) {
    corv::trace("QBInputSourceCycleAction", 2, "The next keyboard input source is selected");
    return;
  }
  recordNoOp("QBInputSourceCycleAction", "InputSourceCycle");
}

// A class may stand under several task ids: 110, 151 and 179 all run QBLaunchPadAction. Ids are
// signed, as the row for -100 shows. The table is a static because builtInActionClasses takes its
// address.
const ActionClassRows& desktopActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBMissionControlAction>(), 150},
      {actionClass<QBMissionControlAction>(), 178},
      {actionClass<QBAppExposeAction>(), 158},
      {actionClass<QBShowDesktopAction>(), 67},
      {actionClass<QBLaunchPadAction>(), 110},
      {actionClass<QBLaunchPadAction>(), 151},
      {actionClass<QBLaunchPadAction>(), 179},
      {actionClass<QBDashboardAction>(), -100},
      {actionClass<QBDashboardAction>(), 192},
      {actionClass<QBNextDesktopAction>(), 603},
      {actionClass<QBPreviousDesktopAction>(), 602},
      {actionClass<QBTiltSwitchBetweenDesktopsAction>(), 702},
      {actionClass<QBTiltSwitchBetweenPagesAction>(), 701},
      {actionClass<QBBrowserBackAction>(), 59},
      {actionClass<QBBrowserBackAction>(), 153},
      {actionClass<QBBrowserForwardAction>(), 61},
      {actionClass<QBNotificationCenterToggleAction>(), 613},
      {actionClass<QBLookupAction>(), 160},
      {actionClass<QBSmartZoomAction>(), 159},
      {actionClass<QBFinderSearchWindowAction>(), 2001},
      {actionClass<QBInputSourceCycleAction>(), 154},
      {actionClass<QBInputSourceCycleAction>(), 186},
  };
  return rows;
}
