// Linux hooks of the log library: process facts, the system log (syslog), the log folder
// below $HOME/.local/state/corvane and the purge of old log files.

#include "CrossPlatform/xlog/src/XLogPlatform.h"

#include <dirent.h>
#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

namespace {

// The log folder below the home folder; every component is created owner-only, and the
// suite's own (from "corvane" on) are narrowed to owner-only when they exist with a wider
// mode (one of another user is not used).
constexpr const char* kLogFolderComponents[] = {".local", "state", "corvane", "xlog_corvane"};
// Index of "corvane" in the list above. ".local" and "state" come before it and are created when
// missing, but their owner and mode are not checked.
constexpr size_t kFirstOwnComponent = 2;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kPurgeAgeDays = 7;

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeFolder(const std::string& path, bool own) {
  // Another process or thread may create the folder between the test and mkdir, so EEXIST counts
  // as success, but only if a directory is there now and not, say, a plain file.
  if (!isDirectory(path) && ::mkdir(path.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(path))) {
    return false;
  }
  if (!own) {
    return true;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
    return false;
  }
  // 077 selects the group and other bits: a folder of mode 0755 leaves 055 and is narrowed to
  // 0700, one of mode 0700 is left alone. If chmod fails, the folder is refused.
  return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// The arguments carry the current values in and serve as the defaults of the readers, which is how
// a setting found nowhere stays unchanged.
void XLogPlatformSpecific::getLogSettings(unsigned& enabled, unsigned& level, unsigned& output) {
  enabled = IsLogEnabled(enabled != 0) ? 1 : 0;
  level = GetTracingLevel(level);
  output = GetTracingOutput(output);
}

// The line is passed as an argument and not as the format, so a percent sign in it is printed as
// it stands.
void XLogPlatformSpecific::outputToConsole(const char* line) { ::syslog(LOG_NOTICE, "%s", line); }

void XLogPlatformSpecific::getProcessName(char* buffer, size_t size) {
  if (size == 0) {
    return;
  }
  std::snprintf(buffer, size, "%s", program_invocation_short_name);
}

int64_t XLogPlatformSpecific::getProcessStartTime() { return 0; }

unsigned XLogPlatformSpecific::getThreadId() {
  // Kept per thread, so only a thread's first call makes the system call.
  thread_local const unsigned id = static_cast<unsigned>(::gettid());
  return id;
}

int XLogPlatformSpecific::getProcessId() { return static_cast<int>(::getpid()); }

void XLogPlatformSpecific::nice() {}

bool XLogPlatformSpecific::getLogPath(char* buffer, size_t size) {
  const char* home = std::getenv("HOME");
  bool found = home != nullptr && home[0] != '\0';
  std::string path = found ? home : "";
  // Goes down one component at a time, because mkdir creates a single level. The first folder that
  // fails ends the loop and the whole call.
  for (size_t i = 0; found && i < std::size(kLogFolderComponents); ++i) {
    path += "/";
    path += kLogFolderComponents[i];
    found = makeFolder(path, i >= kFirstOwnComponent);
  }
  path += "/";
  // The path needs one byte more for its terminating zero: a buffer of 300 bytes takes at most 299
  // characters. On failure `buffer` is left untouched.
  if (!found || path.size() >= size) {
    ::syslog(LOG_ERR, "%s", "getLogPath failed");
    return false;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

void XLogPlatformSpecific::purgeOldLogFiles(const char* procname, const char* module) {
  char folder[kPathSize];
  if (!getLogPath(folder, sizeof folder)) {
    return;
  }
  DIR* directory = ::opendir(folder);
  if (directory == nullptr) {
    return;
  }
  struct Candidate {
    std::string path;
    struct timespec modified;
  };
  // For the process "agent" and the module "vurov" this is "_agent_vurov.dblog". Names lacking
  // this ending or the "xlog_" start are never considered for removal.
  const std::string suffix = std::string("_") + procname + "_" + module + ".dblog";
  std::vector<Candidate> candidates;
  while (struct dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.rfind("xlog_", 0) != 0 || !endsWith(name, suffix)) {
      continue;
    }
    Candidate candidate{std::string(folder) + name, {}};
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the regular file test and is neither
    // aged nor removed.
    if (::lstat(candidate.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    candidate.modified = info.st_mtim;
    candidates.push_back(std::move(candidate));
  }
  ::closedir(directory);
  if (candidates.empty()) {
    return;
  }

  auto nanoseconds = [](const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  // Age is counted from the newest candidate, not from the clock. The newest file therefore has
  // age 0 and always stays, however long the program has not run. This is also why all candidates
  // are collected before any is removed.
  int64_t newest = nanoseconds(candidates.front().modified);
  for (const Candidate& candidate : candidates) {
    newest = std::max(newest, nanoseconds(candidate.modified));
  }
  for (const Candidate& candidate : candidates) {
    // The division drops the fraction: a file 6 days and 23 hours older than the newest counts as
    // 6 days and is kept.
    const int days = static_cast<int>((newest - nanoseconds(candidate.modified)) / (kSecondsPerDay * 1000000000));
    // Only for the trace lines; unlink needs the real path.
    const std::string shown = RedactUsername(candidate.path);
    if (days >= kPurgeAgeDays) {
      if (::unlink(candidate.path.c_str()) == 0) {
        xTrace2a("Untagged", XLOG_LEVEL_VERBOSE, __PRETTY_FUNCTION__, "Purging %d day old log file %s", days,
                 shown.c_str());
      } else {
        xTrace2a("Untagged", XLOG_LEVEL_WARNING, __PRETTY_FUNCTION__, "DeleteFile failed on %s", shown.c_str());
      }
    } else {
      xTrace2a("Untagged", XLOG_LEVEL_VERBOSE, __PRETTY_FUNCTION__, "Keeping %d day old log file %s", days,
               shown.c_str());
    }
  }
}

std::string XLogPlatformSpecific::username() {
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, hence the fixed size as a fallback.
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an account entry gives the result 0 with `found` null, so both are tested. The
  // name points into `buffer` and is copied into the returned string before the buffer is freed.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return {};
  }
  return found->pw_name;
}

}  // namespace XLOG_NAMESPACE
