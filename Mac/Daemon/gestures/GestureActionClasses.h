#pragma once
// The action classes of the gestures, by task id: each action file's rows, and the room's
// table of them all, which the agent's composition joins to the actions' own.

#include "Mac/Daemon/actions/QBActionRegistry.h"

const ActionClassRows& fnKeyActionClasses();
const ActionClassRows& gestureButtonActionClasses();
const ActionClassRows& pointerSpeedActionClasses();
const ActionClassRows& zoomInOutActionClasses();

// Every row above, in that order.
const ActionClassRows& gestureActionClasses();
