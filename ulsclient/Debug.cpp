#include "ulsclient/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace uls {
namespace {

std::mutex streamMutex;
std::FILE* stream = nullptr;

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

void writeLocked(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

bool openDebugStream(const std::string& path) {
  std::lock_guard lock(streamMutex);
  if (stream) std::fclose(stream);
  stream = nullptr;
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
  stream = ::fdopen(fd, "a");
  if (!stream) {
    ::close(fd);
    return false;
  }
  writeLocked("STARTUP DEBUG LOG");
  return true;
}

void closeDebugStream() {
  std::lock_guard lock(streamMutex);
  if (stream) std::fclose(stream);
  stream = nullptr;
}

bool hasDebugStream() {
  std::lock_guard lock(streamMutex);
  return stream != nullptr;
}

void debugline(std::string_view text) {
  std::lock_guard lock(streamMutex);
  if (!stream) return;
  std::string line = localStamp();
  line.append(text);
  writeLocked(line);
}

void debugstreamline(const char* format, ...) {
  if (!hasDebugStream()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  debugline(text);
}

void debugraw(std::string_view text) {
  std::lock_guard lock(streamMutex);
  if (stream) writeLocked(text);
}

}  // namespace uls
