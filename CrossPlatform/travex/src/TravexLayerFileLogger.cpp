/*
 * Appends records from the peer layer to one open descriptor and keeps a running size to decide
 * when a new file is due. Open builds the object and opens the file; after that Write does the
 * work, opening again when there is no descriptor and archiving before a record that would pass
 * the limit. The methods ending in Locked share fd_, size_ and failing_ and need mutex_ held by
 * their caller. Failures go to the feature's trace, not to the layer's log.
 */
#include "CrossPlatform/travex/src/TravexLayerFileLogger.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CrossPlatform/travex/src/TravexLayerLoggers.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

namespace fs = std::filesystem;

// The layer's levels by number; a number outside the table is written as it is.
constexpr const char* kLevelNames[] = {"", "Error", "Warning", "Info", "Debug"};

std::string LevelName(orsolo::LayerLog::Level level) {
  // The unsigned cast turns a negative level into a large index, so one upper bound check covers
  // both ends. Level 0 has no name and is written as "0".
  const auto index = static_cast<unsigned>(level);
  return index > 0 && index < std::size(kLevelNames) ? kLevelNames[index] : std::to_string(index);
}

// Local time to the millisecond, "2026-01-31 23:59:59.123".
std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
  return text;
}

// Makes the folders of `folder` that are missing, each owner-only; the errno of a failure.
int MakeFolders(const fs::path& folder) {
  fs::path partial;
  // For "/a/b" the steps are "/", "/a" and "/a/b"; a parent has to exist before mkdir can make its
  // child.
  for (const auto& component : folder) {
    partial /= component;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    struct stat info {};
    if (errno != EEXIST) return errno;
    // stat follows links, so a link to a folder passes as a folder.
    if (::stat(partial.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  }
  return 0;
}

// Writes all of `text`; the errno of a failure.
int WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the text: if 60 of 100 bytes go out, the next turn starts at
    // offset 60 with 40 left.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

std::shared_ptr<TravexLayerFileLogger> TravexLayerFileLogger::Open(const fs::path& path) {
  auto logger = std::make_shared<TravexLayerFileLogger>(path);
  // Declared after logger, so on the null return the lock is released before the logger and its
  // mutex are destroyed.
  std::lock_guard lock(logger->mutex_);
  if (const int error = logger->OpenFileLocked(); error != 0) {
    logger->ReportFailureLocked("open", error);
    return nullptr;
  }
  return logger;
}

TravexLayerFileLogger::TravexLayerFileLogger(fs::path path) : path_(std::move(path)) {}

TravexLayerFileLogger::~TravexLayerFileLogger() {
  if (fd_ >= 0) ::close(fd_);
}

int TravexLayerFileLogger::OpenFileLocked() {
  if (path_.empty() || !path_.has_filename()) return EINVAL;
  if (path_.has_parent_path()) {
    if (const int error = MakeFolders(path_.parent_path()); error != 0) return error;
  }
  // O_APPEND puts each write at the current end of the file. O_NOFOLLOW refuses a link only as the
  // last part of the path; links among the folders are still followed.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  // The checks use the descriptor, so they concern the file that was really opened, even if the
  // path changes meanwhile. An existing file with mode 0644 has 044 in common with 077 and is
  // narrowed to 0600.
  if (::fstat(fd, &info) != 0) error = errno;
  else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) error = EPERM;
  else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) error = errno;
  if (error != 0) {
    ::close(fd);
    return error;
  }
  // The members are set only after the checks pass, so a failure leaves fd_ at -1. Taking the size
  // from the file makes text from earlier runs count towards the limit.
  fd_ = fd;
  size_ = static_cast<std::uintmax_t>(info.st_size);
  return 0;
}

// Needs an open fd_. With ".1" and ".2" present the file becomes ".3"; the free name is looked for
// first because rename would replace an existing file.
void TravexLayerFileLogger::ArchiveLocked() {
  ::close(fd_);
  fd_ = -1;
  fs::path archive;
  for (unsigned number = 1;; ++number) {
    archive = path_;
    archive += "." + std::to_string(number);
    struct stat info {};
    // lstat also counts a dangling link as a taken name, where stat would report ENOENT.
    if (::lstat(archive.c_str(), &info) != 0 && errno == ENOENT) break;
  }
  // A file that cannot be moved aside is begun anew rather than grown without end.
  if (::rename(path_.c_str(), archive.c_str()) != 0) {
    ReportFailureLocked("archive", errno);
    if (::truncate(path_.c_str(), 0) != 0) ReportFailureLocked("empty", errno);
  }
  // This also reads the size again. If it fails, fd_ stays -1, the current record is dropped and
  // the next Write tries to open once more.
  if (const int error = OpenFileLocked(); error != 0) ReportFailureLocked("open", error);
}

void TravexLayerFileLogger::ReportFailureLocked(const char* what, int error) {
  // Only the first failure of a run is traced; a successful Write clears the flag. The trace may
  // call the listener on this thread with mutex_ held, so a listener must not write to this
  // logger.
  if (failing_) return;
  failing_ = true;
  TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- cannot %s the peer layer's log file %s: %s", what,
               path_.c_str(), std::strerror(error));
}

void TravexLayerFileLogger::Write(orsolo::LayerLog::Level level, const char* file, const char* function,
                                  unsigned line, const std::string& text) {
  // The record is built before the lock is taken, so formatting does not hold up other threads.
  std::string record = TimeStamp() + " " + LevelName(level) + " " + LayerLineHeader(file, function, line) + " " + text;
  if (record.empty() || record.back() != '\n') record += '\n';
  std::lock_guard lock(mutex_);
  if (fd_ < 0) {
    if (const int error = OpenFileLocked(); error != 0) return ReportFailureLocked("open", error);
  }
  // A record that lands exactly on 2097152 bytes still fits. An empty file is not archived, so a
  // single record larger than the limit is written whole into it.
  if (size_ > 0 && size_ + record.size() > kMaxFileSize) ArchiveLocked();
  if (fd_ < 0) return;
  if (const int error = WriteAll(fd_, record); error != 0) return ReportFailureLocked("write", error);
  size_ += record.size();
  failing_ = false;
}

}  // namespace corvane::travex
