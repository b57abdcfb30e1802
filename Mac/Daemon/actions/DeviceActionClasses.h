#pragma once
// The action classes of corv_daemon_device_actions (the actions that need the device
// objects or feature implementations), by task id: each action file's rows, and the
// library's table of them all, which the agent's composition joins to the other rooms'.

#include "Mac/Daemon/actions/QBActionRegistry.h"

// The rows of its action files.
const ActionClassRows& horizontalScrollingActionClasses();
const ActionClassRows& inputMuteActionClasses();
const ActionClassRows& launchBrivelActionClasses();
const ActionClassRows& lockScreenActionClasses();
const ActionClassRows& scrollWheelZoomActionClasses();
const ActionClassRows& screenCaptureActionClasses();

// Every row above, in that order.
const ActionClassRows& deviceActionClasses();
