#pragma once
// The agent's own gesture handler classes by handler id: the table the agent's
// composition makes its gesture handler table from.

#include <vector>

#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

const std::vector<QBGestureHandlerRow>& builtInGestureHandlers();
