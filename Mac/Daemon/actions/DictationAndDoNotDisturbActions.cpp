#include "Mac/Daemon/actions/DictationAndDoNotDisturbActions.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

void QBDictationAction::executeAction() { recordNoOp("QBDictationAction", "Dictation"); }

void QBDoNotDisturbAction::executeAction(const ActionPlatform& platform) {
  if (platform.doNotDisturb && platform.doNotDisturb->toggle()) {
    corv::trace("QBDoNotDisturbAction", 2, "do not disturb switched over");
    return;
  }
  recordNoOp("QBDoNotDisturbAction", "DoNotDisturb");
}

namespace {
RegisterAction registrations[] = {
    {actionClass<QBDictationAction>(), 216},
    {actionClass<QBDoNotDisturbAction>(), 242},
};
}  // namespace
