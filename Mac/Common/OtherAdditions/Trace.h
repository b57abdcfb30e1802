#pragma once
// The agent's trace line: a tag, a level (0 is written whenever tracing is on, 3 only at
// the verbose settings) and a message. Helpers of this library write through one
// process-wide sink, which the agent connects to its log at start-up; until then lines
// go to the level log facade.

#include <functional>
#include <string_view>

namespace corv {

using TraceSink = std::function<void(std::string_view tag, int level, std::string_view message)>;
// Whether the sink would write a line of the level; lines it would not write are not even
// formatted.
using TraceWanted = bool (*)(int level);

// Replaces the sink (an empty function restores the default) and what it wants (none: every
// level). Safe from any thread.
void setTraceSink(TraceSink sink, TraceWanted wanted = nullptr);

// Whether a line of the level would be written now: for callers whose lines take work to
// make (a description, a difference), which they make only when it would be.
bool traceWanted(int level);

// Writes one formatted line through the sink.
void trace(std::string_view tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace corv
