#include "Plugsetter/Plugsetter/PlugIns.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Mac/Common/OtherAdditions/Task.h"
#include "Mac/SetupCommon/DictionaryJSON.h"

namespace plugsetter {
namespace fs = std::filesystem;

namespace {

bool existsNoFollow(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool isFolderNoFollow(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

bool removeAll(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

// A fresh, empty sibling of `destination` to copy into (a folder when `folder`); empty
// when none can be made there (a missing parent, no room).
fs::path freshSibling(const fs::path& destination, bool folder) {
  std::string pattern = (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
  if (folder) return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace

PlugIns::PlugIns(PlugsetterTable table, std::ostream& out) : table_(std::move(table)), out_(out) {
  // Looked up once: a name that does not resolve makes every ownership change fail.
  if (const passwd* user = ::getpwnam(table_.owner.c_str())) {
    if (const group* grp = ::getgrnam(table_.group.c_str())) {
      owner_ = user->pw_uid;
      group_ = grp->gr_gid;
      ownerKnown_ = true;
    }
  }
}

bool PlugIns::extensionInstalled() const { return existsNoFollow(table_.extensionFolder / table_.extensionMarker); }

bool PlugIns::notifyOnBoarding(int result, const std::string& plugIn) {
  nlohmann::json line = {{"name", notificationName},
                         {"userInfo", {{"PlugInGuid", plugIn}, {"PlugsetterResult", result}, {"modelId", modelId}}}};
  if (auto text = jsonString(line)) out_ << "\nnotification = " << *text << std::flush;
  return true;
}

int PlugIns::setPermissionAndOwner(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return kFailure;
  if (S_ISLNK(info.st_mode)) return kSuccess;  // a link stays as it is, and so does what it names
  if (::fchmodat(AT_FDCWD, path.c_str(), table_.mode, AT_SYMLINK_NOFOLLOW) != 0) return kFailure;
  if (!ownerKnown_) return kFailure;
  if (::fchownat(AT_FDCWD, path.c_str(), owner_, group_, AT_SYMLINK_NOFOLLOW) != 0) return kFailure;
  return kSuccess;
}

int PlugIns::setPermissionAndOwnerBelow(const fs::path& folder) {
  std::error_code ec;
  // Links to folders are not descended into.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (setPermissionAndOwner(it->path()) != kSuccess) return kFailure;
  }
  return ec ? kFailure : kSuccess;
}

int PlugIns::runAdobeTool(const std::string& command, const std::string& operand) {
  const fs::path& tool = table_.extensionManager;
  std::error_code ec;
  if (!fs::is_regular_file(tool, ec) || ::access(tool.c_str(), X_OK) != 0) return kFailure;
  corv::Task task(tool.string(), {command, operand});
  // Its output is its own: only result lines go to this program's output.
  task.setStandardOutputPipe(true);
  if (!task.launch()) return kFailure;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(task.standardOutputFd(), buffer, sizeof buffer);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  const int status = task.waitUntilExit();
  if (status != 0) return status;
  if (command == "--install" && setPermissionAndOwnerBelow(table_.extensionFolder) != kSuccess) return kFailure;
  return kSuccess;
}

int PlugIns::copyPlugInFiles(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  const fs::file_status sourceStatus = fs::symlink_status(source, ec);
  if (ec || !fs::exists(sourceStatus)) return kFailure;
  const bool folder = fs::is_directory(sourceStatus);
  // The copy goes beside the destination and takes its place only when complete, so a
  // failed copy leaves what was there.
  const fs::path fresh = freshSibling(destination, folder);
  if (fresh.empty()) return kFailure;
  bool copied = true;
  if (folder) {
    fs::permissions(fresh, sourceStatus.permissions(), ec);
    fs::copy(source, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    copied = !ec;
  } else {
    copied = fs::copy_file(source, fresh, fs::copy_options::overwrite_existing, ec) && !ec;
  }
  if (!copied || setPermissionAndOwnerBelow(fresh) != kSuccess) {
    removeAll(fresh);
    return kFailure;
  }
  if (existsNoFollow(destination)) {
    // Swapped in one step; the old tree then goes.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
      removeAll(fresh);
      return kFailure;
    }
    removeAll(fresh);
    return kSuccess;
  }
  if (::rename(fresh.c_str(), destination.c_str()) != 0) {
    removeAll(fresh);
    return kFailure;
  }
  return kSuccess;
}

bool PlugIns::copyIllustratorAipForYear(const IllustratorRow& row, bool replace) {
  if (!isFolderNoFollow(row.pluginsFolder)) return false;
  const fs::path target = row.pluginsFolder / row.module.filename();
  if (replace && isFolderNoFollow(target)) removeAll(target);
  // Without replace an existing module stays as it is.
  if (existsNoFollow(target)) return false;
  std::error_code ec;
  fs::copy(row.module, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  return !ec;
}

void PlugIns::copyIllustratorAip(bool replace) {
  for (const IllustratorRow& row : table_.illustrator) copyIllustratorAipForYear(row, replace);
}

bool PlugIns::unInstallPhotoShopPlugIn() {
  const int removed = runAdobeTool("--remove", table_.extensionName);
  if (removed != 0 || extensionInstalled()) return removeAll(table_.extensionFolder);
  return true;
}

bool PlugIns::installPhotoShopPlugIn(bool upgradeCheck, const std::string& photoshop, const std::string& illustrator,
                                     const std::string& inDesign, const std::string& premierePro) {
  const bool installed = extensionInstalled();
  if (upgradeCheck && !installed) return true;
  if (installed) unInstallPhotoShopPlugIn();
  int result = kSuccess;
  if (runAdobeTool("--install", table_.extensionPackage.string()) != 0 || !extensionInstalled()) {
    result = copyPlugInFiles(table_.extensionUnpacked, table_.extensionFolder);
  }
  if (!illustrator.empty()) {
    copyIllustratorAip(false);
  } else if (upgradeCheck) {
    copyIllustratorAip(true);
  }
  if (!upgradeCheck) {
    for (const std::string* plugIn : {&photoshop, &illustrator, &inDesign, &premierePro}) {
      if (!plugIn->empty()) notifyOnBoarding(result, *plugIn);
    }
  }
  return result == kSuccess;
}

bool PlugIns::unInstallLightroomPlugInAtPath(const fs::path& module) {
  if (existsNoFollow(module / "Info.lua")) return removeAll(module);
  return true;
}

bool PlugIns::unInstallLightroomPlugIn() {
  bool removed = true;
  for (const fs::path& place : table_.lightroomPlaces) removed = unInstallLightroomPlugInAtPath(place) && removed;
  return removed;
}

bool PlugIns::installLightRoomPlugin(bool replace, const fs::path& source, const fs::path& target) {
  if (replace) unInstallLightroomPlugInAtPath(target);
  // The application's plug-ins folder is the application's: where it is missing, so is
  // Lightroom, and the copy fails rather than make up an application folder.
  return copyPlugInFiles(source, target) == kSuccess;
}

bool PlugIns::installLightRoomPlugIn(bool upgradeCheck, const std::string& lightroom) {
  const bool present = existsNoFollow(table_.lightroomTarget / "Info.lua");
  if (upgradeCheck && !present) return true;
  const bool installed = installLightRoomPlugin(present, table_.lightroomSource, table_.lightroomTarget);
  if (!upgradeCheck && !lightroom.empty()) notifyOnBoarding(installed ? kSuccess : kFailure, lightroom);
  return installed;
}

}  // namespace plugsetter
