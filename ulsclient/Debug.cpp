#include "ulsclient/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <ctime>

namespace uls {
namespace {

std::string localStamp() {
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %T", &local);
  std::snprintf(text + n, sizeof text - n, ".%06ld ", static_cast<long>(micros % 1000000));
  return text;
}

}  // namespace

DebugStream::~DebugStream() { close(); }

void DebugStream::writeLocked(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

bool DebugStream::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // Never through a link, and private whatever the umask; an existing file of ours that
  // was left readable to others is made private too.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      ((st.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return false;
  }
  stream_ = ::fdopen(fd, "a");
  if (!stream_) {
    ::close(fd);
    return false;
  }
  writeLocked("STARTUP DEBUG LOG");
  return true;
}

void DebugStream::close() {
  std::lock_guard lock(mutex_);
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

bool DebugStream::isOpen() const {
  std::lock_guard lock(mutex_);
  return stream_ != nullptr;
}

void DebugStream::line(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!stream_) return;
  std::string stamped = localStamp();
  stamped.append(text);
  writeLocked(stamped);
}

void DebugStream::format(const char* format, ...) {
  if (!isOpen()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  line(text);
}

void DebugStream::raw(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (stream_) writeLocked(text);
}

}  // namespace uls
