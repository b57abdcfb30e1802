#include "CrossPlatform/plugin_manager/src/TrustedKeyFile.h"

#include <sys/stat.h>

#include <filesystem>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

TrustedKeyFile::TrustedKeyFile(std::string path, uid_t trustedOwner)
    : path_(std::move(path)), trustedOwner_(trustedOwner) {}

bool TrustedKeyFile::OwnedAndGuarded(const std::string& path, bool isFolder) const {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  const bool rightKind = isFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
  return rightKind && status.st_uid == trustedOwner_ && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool TrustedKeyFile::Usable() const {
  const std::filesystem::path key(path_);
  bool usable = key.is_absolute() && OwnedAndGuarded(path_, false);
  for (std::filesystem::path folder = key.parent_path(); usable; folder = folder.parent_path()) {
    usable = OwnedAndGuarded(folder.string(), true);
    if (folder == folder.root_path()) break;
  }
  if (!usable && !refusalLogged_.exchange(true))
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0,
               "Public key %s is not used: it, or a folder above it, is missing, a link, not root's or writable by "
               "others. No plugin is white-listed.",
               path_.c_str());
  return usable;
}
