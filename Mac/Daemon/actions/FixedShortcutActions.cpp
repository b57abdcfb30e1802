#include "Mac/Daemon/actions/FixedShortcutActions.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

void QBActionPageUpDownBase::executeActionWithDataPageUp(const ActionContext& context, const AssignmentData&,
                                                         QBDravikDevice*, std::int32_t, bool pageUp) {
  postChordForId(context.injector, context.chords, pageUp ? 807 : 806);
}

namespace {

const char* standardKeyName(std::int32_t taskId) {
  switch (taskId) {
    case 236: return "StandardDelete";
    case 237: return "StandardHome";
    case 238: return "StandardEnd";
    case 239: return "StandardPageUp";
    case 240: return "StandardPageDown";
  }
  return "";
}

}  // namespace

template <std::int32_t ChordId>
AssignmentData QBStandardKeyAction<ChordId>::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"name", standardKeyName(ChordId)}, {"path", ""}});
}

const ActionClassRows& fixedShortcutActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBActionCut>(), 802},
      {actionClass<QBActionCopy>(), 801},
      {actionClass<QBActionPaste>(), 803},
      {actionClass<QBActionUndo>(), 804},
      {actionClass<QBActionUndo>(), 810},
      {actionClass<QBActionRedo>(), 805},
      {actionClass<QBActionMicrosoftRedo>(), 809},
      {actionClass<QBActionSave>(), 900},
      {actionClass<QBActionPrint>(), 910},
      {actionClass<QBActionCloseTab>(), 911},
      {actionClass<QBActionNewTab>(), 912},
      {actionClass<QBActionNew>(), 913},
      {actionClass<QBNextTab>(), 914},
      {actionClass<QBPreviousTab>(), 915},
      {actionClass<QBReload>(), 920},
      {actionClass<QBReopenClosedTab>(), 1100},
      {actionClass<QBActionPageUp>(), 807},
      {actionClass<QBActionPageDown>(), 806},
      {actionClass<QBDeleteAction>(), 236},
      {actionClass<QBHomeAction>(), 237},
      {actionClass<QBEndAction>(), 238},
      {actionClass<QBPageUpAction>(), 239},
      {actionClass<QBPageDownAction>(), 240},
      {actionClass<QBSpotlightSearchWindowAction>(), 45},
      {actionClass<QBSpotlightSearchWindowAction>(), 177},
  };
  return rows;
}
