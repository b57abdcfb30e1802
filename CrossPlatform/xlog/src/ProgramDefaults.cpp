#include "CrossPlatform/xlog/src/ProgramDefaults.h"

#include <errno.h>

#include <mutex>
#include <optional>
#include <string>

#include "Platform/defaults/UserDefaults.h"

namespace xlog_program {

namespace {

// Guards the named file; both live as long as the process (a log line may be written
// while it ends).
std::mutex& fileMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::optional<std::filesystem::path>& namedFile() {
  static auto* file = new std::optional<std::filesystem::path>;
  return *file;
}

}  // namespace

void readLogKeysFrom(const defaults::UserDefaults& userDefaults) {
  std::filesystem::path file = userDefaults.filePath();
  std::lock_guard lock(fileMutex());
  namedFile() = std::move(file);
}

std::filesystem::path logKeysFile() {
  {
    std::lock_guard lock(fileMutex());
    if (namedFile()) return *namedFile();
  }
  const std::filesystem::path folder = defaults::UserDefaults::defaultFolder();
  if (folder.empty()) return {};
  return folder / (std::string(program_invocation_short_name) + ".plist");
}

}  // namespace xlog_program
