#pragma once
// Every folder the suite keeps data in or reads its resources from, in one place, so the
// settings server, the device manager, the feature services and the update files agree:
//
//   user Application Support   $XDG_DATA_HOME (an absolute path), else ~/.local/share
//   the suite's data           <user Application Support>/corvane
//     device packages and lists  .../DeviceData
//     update files               .../Updates
//   caches                     $XDG_CACHE_HOME (absolute), else ~/.cache; then /corvane
//   logs                       ~/.local/state/corvane/xlog_corvane, where the log library writes
//   the agent's resources      Resources beside the running program (a build tree), else
//                              <prefix>/share/corvane/CorvMgrDaemon for a program in
//                              <prefix>/lib/corvane
//   the updater's public key   /usr/share/corvane/updater-public-key.pem (the package's)
//   the user's Desktop         XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..."
//                              or absolute), else ~/Desktop
//
// The home is $HOME, else the user's entry in the password database. Nothing is kept:
// every call reads the environment again. A folder is empty when no home can be found;
// none is created here.

#include <filesystem>

namespace Corvane::KDeviceMgr::KUpdater::PathUtils {

std::filesystem::path GetUserApplicationSupportFolder();
std::filesystem::path GetApplicationSupportFolder();
std::filesystem::path GetDeviceDataFolder();
std::filesystem::path GetUpdatesFolder();
std::filesystem::path GetCacheFolder();
std::filesystem::path GetLogsFolder();
// Empty when neither candidate folder exists.
std::filesystem::path GetResourcesFolder();
// Where the package puts the resources of a program it installs in `programFolder`
// (<prefix>/lib/corvane -> <prefix>/share/corvane/CorvMgrDaemon).
std::filesystem::path GetInstalledResourcesFolder(const std::filesystem::path& programFolder);
std::filesystem::path GetUpdaterPublicKeyFile();
std::filesystem::path GetDesktopFolder();

}  // namespace Corvane::KDeviceMgr::KUpdater::PathUtils

namespace PathUtils = Corvane::KDeviceMgr::KUpdater::PathUtils;
