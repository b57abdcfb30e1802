/*
 * Formats trace text into a line buffer and prints it to standard output, with gEnableTracing and
 * DEFAULT_TRACE_LEVEL as the process-wide switches.
 */
#include "CrossPlatform/GestureLibrary/Trace.h"

#include <cstdio>

namespace gesture {

bool gEnableTracing = false;
int DEFAULT_TRACE_LEVEL = 0;

namespace {
constexpr size_t kLineSize = 1024;

void PrintFormatted(const char* format, va_list args) {
    char line[kLineSize];
    // Longer text is cut to 1023 characters plus the terminating null.
    vsnprintf(line, sizeof line, format, args);
    fputs(line, stdout);
}
} // namespace

void CorvTraceEnable(int enable) { gEnableTracing = enable != 0; }

void CorvTrace(const char* format, ...) {
    if (!gEnableTracing) return;
    va_list args;
    va_start(args, format);
    PrintFormatted(format, args);
    va_end(args);
}

void CorvTrace2(int, const char*, ...) {}

void CorvTrace2a(int level, const char* format, va_list args) {
    // With the initial level 0, a message of level 1 is dropped even while tracing is on.
    if (!gEnableTracing || level > DEFAULT_TRACE_LEVEL) return;
    PrintFormatted(format, args);
}

void CorvTraceInternal(const char* format, va_list args) { PrintFormatted(format, args); }

bool CorvAssert(bool condition, const char* expression, const char* file, int line) {
    // The answer doesn't depend on tracing: a failure returns true even when nothing is printed.
    if (condition) return false;
    CorvTrace("%s(%d): ASSERT FAILURE! Expression: %s\n", file, line, expression);
    return true;
}

} // namespace gesture
