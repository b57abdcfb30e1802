/*
 * Turns a desktop entry id into paths below the installed application. The caller fills in the
 * data folders, usually from the environment; the entry found there gives the application's
 * folder, and the shared file's path is built on that. Nothing is kept between calls, so each one
 * looks the entry up again.
 */
#include "Mac/Daemon/campaigns/VelmoraBundleLocator.h"

#include <cstdlib>
#include <sstream>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QBVelmoraDeviceManager";
}

std::vector<std::filesystem::path> VelmoraBundleLocator::machineDataDirectoriesFromEnvironment() {
  std::vector<std::filesystem::path> folders;
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  // Empty and relative parts are dropped: "/opt/share::share" leaves only /opt/share.
  for (std::string folder; std::getline(list, folder, ':');)
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
  return folders;
}

std::optional<std::filesystem::path> VelmoraBundleLocator::bundleFolder() const {
  const auto entry = corv::DesktopEntry::find(desktopEntryId, corv::DesktopEntryDirectories{machineDataDirectories});
  if (!entry) {
    corv::trace(kTag, 3, "No Velmora bundle found");
    return std::nullopt;
  }
  std::filesystem::path folder;
  if (auto path = entry->value("Path"); path && !path->empty()) {
    folder = *path;
  } else if (auto command = entry->commandLine(""); command && !command->empty()) {
    // A bare program name has an empty parent path, so it is refused by the check below.
    folder = std::filesystem::path(command->front()).parent_path();
  }
  if (folder.empty() || !folder.is_absolute()) {
    corv::trace(kTag, 3, "Skip Velmora path %s", entry->file().c_str());
    return std::nullopt;
  }
  corv::trace(kTag, 3, "Found Velmora path %s", folder.c_str());
  return folder;
}

std::optional<std::filesystem::path> VelmoraBundleLocator::sharedSupportPath(const std::string& name,
                                                                             const std::string& extension,
                                                                             const std::string& subfolder) const {
  auto folder = bundleFolder();
  if (!folder) return std::nullopt;
  std::filesystem::path path = *folder / "SharedSupport";
  if (!subfolder.empty()) path /= subfolder;
  // Without a name the result is the folder itself; "devices" and "json" give "devices.json".
  // Whether the path exists is not checked here.
  if (!name.empty()) path /= extension.empty() ? name : name + "." + extension;
  corv::trace(kTag, 3, "Path to Velmora devices file: %s", path.c_str());
  return path;
}
