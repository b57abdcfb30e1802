/*
 * Joins the action files' row tables on the first call and keeps the result in a static, so the
 * returned reference stays valid and later calls do not join again.
 */
#include "Mac/Daemon/actions/BuiltInActionClasses.h"

const ActionClassRows& builtInActionClasses() {
  static const ActionClassRows rows = joinedRows({
      &applicationShortcutActionClasses(),
      &clickActionClasses(),
      &desktopActionClasses(),
      &dictationAndDoNotDisturbActionClasses(),
      &emojiActionClasses(),
      &fixedShortcutActionClasses(),
      &keystrokeActionClasses(),
      &mediaActionClasses(),
      &openActionClasses(),
      &zoomAtCursorActionClasses(),
  });
  return rows;
}

QBActionRegistry QBActionRegistry::builtIn() { return ofTables({&builtInActionClasses()}); }
