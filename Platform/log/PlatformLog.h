#pragma once
// Log lines of the platform layers that have no log of their own go to one sink, which
// the program sets (the agent points it at its log); without one, errors and warnings
// go to standard error as "tag: message".

#include <string_view>

#include "Platform/log/LogChannel.h"

namespace platform_log {

using Sink = LogChannel::Sink;

void setSink(Sink sink);
void write(Level level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace platform_log
