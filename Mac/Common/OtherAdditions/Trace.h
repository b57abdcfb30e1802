#pragma once
// The agent's trace line: a tag, a level (0 is written whenever tracing is on, 3 only at
// the verbose settings) and a message. Helpers of this library write through one
// process-wide sink, which the agent connects to its log at start-up; until then lines
// go to the level log facade.

#include <functional>
#include <string_view>

namespace corv {

using TraceSink = std::function<void(std::string_view tag, int level, std::string_view message)>;

// Replaces the sink (an empty function restores the default). Safe from any thread.
void setTraceSink(TraceSink sink);

// Writes one formatted line through the sink.
void trace(std::string_view tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace corv
