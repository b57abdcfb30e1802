#pragma once
// The action classes of corv_daemon_actions, by task id: each action file's rows, and the
// library's table of them all. The agent's composition makes its registry from this table,
// the device actions' (DeviceActionClasses.h) and the gestures' (GestureActionClasses.h).

#include "Mac/Daemon/actions/QBActionRegistry.h"

// The rows of its action files.
const ActionClassRows& applicationShortcutActionClasses();
const ActionClassRows& clickActionClasses();
const ActionClassRows& desktopActionClasses();
const ActionClassRows& dictationAndDoNotDisturbActionClasses();
const ActionClassRows& emojiActionClasses();
const ActionClassRows& fixedShortcutActionClasses();
const ActionClassRows& keystrokeActionClasses();
const ActionClassRows& mediaActionClasses();
const ActionClassRows& openActionClasses();
const ActionClassRows& zoomAtCursorActionClasses();


// Every row above, in that order.
const ActionClassRows& builtInActionClasses();
