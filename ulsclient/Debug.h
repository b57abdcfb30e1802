#pragma once
// The client's debug stream: a file given with "-debugout", shared by both threads, each
// line written whole. Without a file every call does nothing.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace uls {

class DebugStream {
 public:
  DebugStream() = default;
  ~DebugStream();
  DebugStream(const DebugStream&) = delete;
  DebugStream& operator=(const DebugStream&) = delete;

  // Opens `path` for appending as the stream (created 0600, never through a link, only a
  // regular file of this user) and writes "STARTUP DEBUG LOG"; false when no stream could
  // be made.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;

  // A time-stamped line (local time, "%Y-%m-%d %T.uuuuuu ").
  void line(std::string_view text);
  // A time-stamped line formatted into at most 511 characters.
  void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Text written straight to the stream, without a time stamp, followed by a line feed.
  void raw(std::string_view text);

 private:
  void writeLocked(std::string_view text);

  mutable std::mutex mutex_;
  std::FILE* stream_ = nullptr;
};

}  // namespace uls
