#pragma once
// The setup tools' windowed programs run on the suite's Qt main loop.

#include "Platform/runloop/QtMainLoop.h"

namespace setup {
using QtMainLoop = runloop::QtMainLoop;
}  // namespace setup
