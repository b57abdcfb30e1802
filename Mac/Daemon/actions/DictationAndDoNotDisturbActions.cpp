#include "Mac/Daemon/actions/DictationAndDoNotDisturbActions.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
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

const ActionClassRows& dictationAndDoNotDisturbActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBDictationAction>(), 216},
      {actionClass<QBDoNotDisturbAction>(), 242},
  };
  return rows;
}
