#include "Platform/hid/DriverHostFolder.h"

#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace hid {

std::optional<uid_t> driverHostUid() {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  if (::getpwnam_r(kDriverHostUser, &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::nullopt;
  return found->pw_uid;
}

std::string untrustedDriverFolderReason(const std::string& folder, std::optional<uid_t> hostUid) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return "the driver folder " + folder + " cannot be read";
  if (!S_ISDIR(st.st_mode)) return "the driver folder " + folder + " is no folder";
  if (!isDriverHostUid(st.st_uid, hostUid))
    return "the driver folder " + folder + " belongs to neither root nor the driver host";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write the driver folder " + folder;
  return {};
}

std::optional<std::string> findDriverSocket(const std::string& folder, std::string_view hidId,
                                            std::optional<uid_t> hostUid) {
  if (hidId.empty() || !untrustedDriverFolderReason(folder, hostUid).empty()) return std::nullopt;
  const std::string suffix = "." + std::string(hidId) + ".sock";
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    struct stat st {};
    const std::string path = item.path().string();
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && isDriverHostUid(st.st_uid, hostUid)) return path;
  }
  return std::nullopt;
}

}  // namespace hid
