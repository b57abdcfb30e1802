#pragma once
// The trace lines of the cross-computer feature: the suite's log under the feature's own
// build of it (tarsel::xTrace2a), with the levels 0 error, 1 warning, 2 information and
// 3 debug. A listener sees every line as written (tests read what the feature reported).

#include <functional>
#include <string>

namespace corvane::travex {

enum TraceLevel : unsigned { kTraceError = 0, kTraceWarning = 1, kTraceInfo = 2, kTraceDebug = 3 };

// The tags of the feature's parts.
inline constexpr const char* kTravexTag = "Travex";
inline constexpr const char* kJobManagerTag = "AsyncJobManager";
inline constexpr const char* kJobTargetTag = "JobTargetManager";
inline constexpr const char* kAutoDiscoveryTag = "TravexAutoDiscoveryJob";

void Trace(const char* tag, unsigned level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

using TraceListener = std::function<void(const std::string& tag, unsigned level, const std::string& line)>;
// Replaces the listener (empty: none). Lines reach it on the writing thread.
void SetTraceListener(TraceListener listener);

}  // namespace corvane::travex

#define TRAVEX_TRACE(tag, level, ...) ::corvane::travex::Trace(tag, level, __PRETTY_FUNCTION__, __VA_ARGS__)
