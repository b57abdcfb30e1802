#pragma once
// The installer's windows run on the suite's Qt main loop.

#include "Platform/runloop/QtMainLoop.h"

namespace setup {
using QtMainLoop = runloop::QtMainLoop;
}  // namespace setup
