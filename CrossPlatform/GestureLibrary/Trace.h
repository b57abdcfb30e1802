#pragma once
// Process-wide trace functions of the gesture library. They print to standard
// output only while tracing is enabled; the engines' own trace goes to their
// trace buffers (see Logger and GestureEngineImpl::CorvTrace2a).

#include <cstdarg>

namespace gesture {

extern bool gEnableTracing;
extern int DEFAULT_TRACE_LEVEL;

// The letters of the trace levels 0 to 4.
inline constexpr char tracelevels[] = "EWIDV";

void CorvTraceEnable(int enable);
void CorvTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes nothing, whatever the level and the switches.
void CorvTrace2(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CorvTrace2a(int level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void CorvTraceInternal(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Prints the failure through CorvTrace; answers whether the assertion failed.
bool CorvAssert(bool condition, const char* expression, const char* file, int line);

} // namespace gesture
