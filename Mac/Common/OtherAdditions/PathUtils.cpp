/*
 * Works out the suite's folders from the environment, the password database and the location of
 * the running program. The data, cache and log folders are built from a base folder by appending
 * names, and an empty path stands for "unknown" all the way through. Callers therefore have to
 * test for empty before they use a result.
 */
#include "Mac/Common/OtherAdditions/PathUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::KDeviceMgr::KUpdater::PathUtils {

namespace {

constexpr const char* kSuiteFolder = "corvane";

std::filesystem::path homeFolder() {
  // An unset, empty or relative HOME is passed over for the password database.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  // Holds the strings that the entry points to; the folder is copied into the returned path before
  // the buffer is released.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/')
    return found->pw_dir;
  return {};
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is
// ignored, as the base-directory rules say), else `fallback` below the home.
std::filesystem::path baseFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  const std::filesystem::path home = homeFolder();
  // Appending to an empty home would give the relative path ".local/share", which depends on the
  // working directory.
  return home.empty() ? home : home / fallback;
}

// `folder` / `below`, empty when `folder` is.
std::filesystem::path below(const std::filesystem::path& folder, const std::filesystem::path& below) {
  return folder.empty() ? folder : folder / below;
}

std::filesystem::path runningProgram() {
  std::error_code error;
  // On failure the path is empty, which GetResourcesFolder tests for.
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

std::filesystem::path GetUserApplicationSupportFolder() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path GetApplicationSupportFolder() { return below(GetUserApplicationSupportFolder(), kSuiteFolder); }

std::filesystem::path GetDeviceDataFolder() { return below(GetApplicationSupportFolder(), "DeviceData"); }

std::filesystem::path GetUpdatesFolder() { return below(GetApplicationSupportFolder(), "Updates"); }

std::filesystem::path GetCacheFolder() { return below(baseFolder("XDG_CACHE_HOME", ".cache"), kSuiteFolder); }

std::filesystem::path GetLogsFolder() { return below(homeFolder(), ".local/state/corvane/xlog_corvane"); }

std::filesystem::path GetResourcesFolder() {
  const std::filesystem::path program = runningProgram();
  if (program.empty()) return {};
  const std::filesystem::path folder = program.parent_path();
  std::error_code error;
  // The folder beside the program comes first, so a build tree uses its own resources even where
  // the package is installed. With the error code, a missing folder counts as no directory instead
  // of throwing.
  for (const std::filesystem::path& candidate : {folder / "Resources", GetInstalledResourcesFolder(folder)}) {
    if (std::filesystem::is_directory(candidate, error)) return candidate;
  }
  return {};
}

std::filesystem::path GetInstalledResourcesFolder(const std::filesystem::path& programFolder) {
  // Two levels up from /usr/lib/corvane is /usr, which gives /usr/share/corvane/CorvMgrDaemon.
  return programFolder.parent_path().parent_path() / "share" / kSuiteFolder / "CorvMgrDaemon";
}

std::filesystem::path GetUpdaterPublicKeyFile() { return "/usr/share/corvane/updater-public-key.pem"; }

std::filesystem::path GetDesktopFolder() {
  const std::filesystem::path home = homeFolder();
  if (home.empty()) return {};
  // If the file cannot be opened, the loop reads nothing and ~/Desktop is the answer.
  std::ifstream dirs(baseFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
  for (std::string line; std::getline(dirs, line);) {
    // The key is 17 characters long and itself ends in a quote, so the length test keeps that
    // quote from passing as the closing one.
    if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // With the home /home/user, "$HOME/Schreibtisch" becomes "/home/user/Schreibtisch"; 5 is the
    // length of "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    // A value that is still not absolute is ignored and the search goes on.
    if (!value.empty() && value.front() == '/') return value;
  }
  return home / "Desktop";
}

}  // namespace Corvane::KDeviceMgr::KUpdater::PathUtils
