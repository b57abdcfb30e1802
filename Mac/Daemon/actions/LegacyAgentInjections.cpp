/*
 * Carries out the input requests of the legacy devices by passing them on. Desktop commands go to
 * static functions of QBInjector with the actions' desktop, while smart zoom and dictionary lookup
 * need an injector object, made on first use and kept. Tasks run through the registry's action
 * classes, and keys go to the injector of the actions.
 */
#include "Mac/Daemon/actions/LegacyAgentInjections.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/DictationAndDoNotDisturbActions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

LegacyAgentInjections::LegacyAgentInjections(const QBActionRegistry& registry, const ActionContext& actions)
    : registry_(registry), actions_(actions) {}
LegacyAgentInjections::~LegacyAgentInjections() = default;

input::QBInjector& LegacyAgentInjections::injector() {
  // Made on first use, as the mouse's own injector is.
  if (!injector_) injector_ = actions_.injectors.newInjectorWithUnitWidthHeightLogger(0, 0, 0, nullptr);
  return *injector_;
}

void LegacyAgentInjections::smartZoom() { injector().InjectSmartZoom(); }
void LegacyAgentInjections::missionControl() { input::QBInjector::InjectMissionControl(actions_.desktop); }
void LegacyAgentInjections::appExpose() { input::QBInjector::InjectAppExpose(actions_.desktop); }
void LegacyAgentInjections::launchpad() { input::QBInjector::InjectLaunchpad(actions_.desktop); }
void LegacyAgentInjections::dashboard() { input::QBInjector::InjectDashboard(actions_.desktop); }
void LegacyAgentInjections::dictionaryLookup() { injector().InjectDictionaryLookup(); }
void LegacyAgentInjections::moveToLeftSpace() {
  input::QBInjector::InjectMoveToLeftSpace(actions_.desktop, actions_.injectors.queue());
}
void LegacyAgentInjections::moveToRightSpace() {
  input::QBInjector::InjectMoveToRightSpace(actions_.desktop, actions_.injectors.queue());
}

// The action gets default-made data, no device and control id 0, so a task run from here must cope
// with a null device: QBLaunchBrivelAction, for one, then only writes a trace line. An id without
// an action class is traced and skipped.
void LegacyAgentInjections::runTask(int32_t taskId) {
  const QBActionClass* action = registry_.actionClassForTask(taskId);
  if (!action) {
    corv::trace("Application", 1, "no action for task %d", taskId);
    return;
  }
  action->executeActionWithData(actions_, AssignmentData{}, nullptr, 0);
}

void LegacyAgentInjections::dictation() { QBDictationAction::executeAction(); }

void LegacyAgentInjections::postKeyCode(uint16_t keyCode, bool down) {
  actions_.injector.postKeyboardEvent(keyCode, 0, down);
}
