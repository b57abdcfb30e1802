#pragma once
// The update client's log lines, under its tag.

#include "Mac/Common/OtherAdditions/Trace.h"

#define UPDATER_CLIENT_LOG(level, ...) ::corv::trace("UpdaterClientLib", level, __VA_ARGS__)
