#include "Mac/Daemon/clipboard/TPStagingFolders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {

constexpr const char* kTag = "Pasteboard/Utils";

std::string defaultBase() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    struct stat st{};
    if (lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
      return std::string(runtime) + "/corvane/clipboard";
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/corvane/clipboard";
}

bool isNumber(const std::string& name) {
  return !name.empty() && name.size() < 12 && name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool makePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

TPStagingFolders::TPStagingFolders(std::string base, pid_t pid)
    : base_(base.empty() ? defaultBase() : std::move(base)), pid_(pid ? pid : getpid()) {
  process_ = base_ + "/" + std::to_string(pid_);
}

TPStagingFolders::~TPStagingFolders() {
  if (!ready_) return;
  std::error_code error;
  std::filesystem::remove_all(process_, error);
}

bool TPStagingFolders::ready() {
  if (ready_) return true;
  // The folders above the base may be shared ($HOME/.cache); those made here are private,
  // and the base and the process folder must be this user's own.
  const std::filesystem::path base(base_);
  std::error_code error;
  std::filesystem::create_directories(base.parent_path(), error);
  if (!makePrivateFolder(base_) || !makePrivateFolder(process_)) {
    corv::trace(kTag, 0, "The staging folder >%s< is not a private folder of this user: nothing is staged",
                process_.c_str());
    return false;
  }
  ready_ = true;
  removeFoldersOfEndedProcesses();
  return true;
}

void TPStagingFolders::removeFoldersOfEndedProcesses() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base_, error)) {
    const std::string name = entry.path().filename().string();
    if (!isNumber(name) || name == std::to_string(pid_)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    corv::trace(kTag, 2, "Removing the staging folder of ended agent process %d", static_cast<int>(pid));
    std::error_code removal;
    std::filesystem::remove_all(entry.path(), removal);
  }
}

std::optional<std::string> TPStagingFolders::folderForPasteboardId(const std::string& pasteboardId) {
  if (!TPUtils::isPasteboardId(pasteboardId)) {
    corv::trace(kTag, 0, "Refusing to stage pasteboard id >%s<: not a UUID", pasteboardId.c_str());
    return std::nullopt;
  }
  if (!ready()) return std::nullopt;
  const std::string folder = process_ + "/" + pasteboardId;
  if (!makePrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> TPStagingFolders::freshFolder() {
  if (!ready()) return std::nullopt;
  const std::string folder = process_ + "/" + TPUtils::newPasteboardId();
  if (!makePrivateFolder(folder)) return std::nullopt;
  return folder;
}

void TPStagingFolders::remove(const std::string& folder) {
  // Only what lies directly in this process's folder.
  if (std::filesystem::path(folder).lexically_normal().parent_path() != std::filesystem::path(process_)) return;
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

}  // namespace tp
