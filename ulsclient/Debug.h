#pragma once
// The client's debug stream: a file given with "-debugout", shared by both threads, each
// line written whole. Without a stream every call does nothing.

#include <string>
#include <string_view>

namespace uls {

// Opens `path` for appending as the debug stream (created 0600, never through a link,
// only a regular file of this user) and writes "STARTUP DEBUG LOG"; false when no stream
// could be made.
bool openDebugStream(const std::string& path);
void closeDebugStream();
bool hasDebugStream();

// A time-stamped line (local time, "%Y-%m-%d %T.uuuuuu ").
void debugline(std::string_view text);
// A time-stamped line formatted into at most 511 characters.
void debugstreamline(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text written straight to the stream, without a time stamp, followed by a line feed.
void debugraw(std::string_view text);

}  // namespace uls
