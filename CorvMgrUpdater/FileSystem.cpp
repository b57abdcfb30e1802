/*
 * Wraps POSIX and std::filesystem calls into steps that answer with a bool and log the reason for
 * a failure, so callers need not look at errno. The steps keep no state between calls. Both ways
 * of replacing a file end in a rename, which swaps the destination in one step.
 */
#include "CorvMgrUpdater/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvMgrUpdater/UpdaterLog.h"
#include "Platform/plist/File.h"

namespace purvek::fileSystem {

using updater::kJobTag;

bool fileExists(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return true;
  // Other errors, such as a folder that may not be searched, also give false, so false does not
  // prove that the path is free.
  if (errno != ENOENT) corv::trace(kJobTag, 0, "FileSystem::fileExists - %s", std::strerror(errno));
  return false;
}

bool deleteFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  corv::trace(kJobTag, 0, "FileSystem::deleteFile - %s", std::strerror(errno));
  return false;
}

bool copyFile(const std::string& from, const std::string& to) {
  corv::trace(kJobTag, 3, "fileSystem:::copyFile (from: %s to: %s)", from.c_str(), to.c_str());
  std::error_code error;
  const std::filesystem::path target(to);
  if (!plist::makeFolders(target.parent_path())) {
    corv::trace(kJobTag, 0, "FileSystem::copyFile - cannot make the folder of %s", to.c_str());
    return false;
  }
  // A temporary file renamed over the target, so a reader never sees half a copy.
  const std::string temporary = to + ".copy-" + std::to_string(::getpid());
  // Clears what an earlier process with the same id may have left under this name.
  std::filesystem::remove(temporary, error);
  // The rights are narrowed before the rename, so the target does not appear with wider ones. Only
  // copy_file sets error; when chmod or rename fails it is clear, and the log takes errno instead.
  if (!std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error) ||
      ::chmod(temporary.c_str(), 0600) != 0 || ::rename(temporary.c_str(), to.c_str()) != 0) {
    corv::trace(kJobTag, 0, "FileSystem::copyFile - %s", error ? error.message().c_str() : std::strerror(errno));
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool moveFile(const std::string& from, const std::string& to) {
  corv::trace(kJobTag, 3, "fileSystem:::moveFile (from: %s to: %s, overwrite: 1)", from.c_str(), to.c_str());
  // A rename works within one file system only; across two it fails, and no copy is tried.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  corv::trace(kJobTag, 0, "FileSystem::moveFile - %s", std::strerror(errno));
  return false;
}

bool preparePrivateFolder(const std::filesystem::path& folder) {
  if (!plist::makeFolders(folder)) {
    corv::trace(kJobTag, 0, "FileSystem - cannot make %s", folder.c_str());
    return false;
  }
  struct stat status {};
  // Checked even after makeFolders() succeeds, since the folder may have been there before. lstat
  // looks at the entry itself, so a link to a folder fails S_ISDIR.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    corv::trace(kJobTag, 0, "FileSystem - %s is a link, no folder or not ours", folder.c_str());
    return false;
  }
  // 077 picks the group and other bits: 0750 leaves 050 and is narrowed, 0700 leaves 0 and stays
  // as it is.
  if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    corv::trace(kJobTag, 0, "FileSystem - cannot close %s to others: %s", folder.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace purvek::fileSystem
