#pragma once
// Where the successor settings product's device manager is installed: found by its desktop
// entry id in the machine-wide "applications" folders of XDG_DATA_DIRS only (an entry in
// the user's own data folder is passed over, as the product is installed for the whole
// machine); its folder is the entry's Path, else the folder of its absolute Exec program.
// The files it shares with this product lie in "SharedSupport" below that folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct VelmoraBundleLocator {
  std::string desktopEntryId;
  // The machine-wide data folders (XDG_DATA_DIRS, else /usr/local/share and /usr/share).
  std::vector<std::filesystem::path> machineDataDirectories;

  static std::vector<std::filesystem::path> machineDataDirectoriesFromEnvironment();

  // The application's folder; none when no entry is found or it names no absolute folder.
  std::optional<std::filesystem::path> bundleFolder() const;
  // pathForVelmoraDevicesWithName:ofType:inDirectory: — SharedSupport, the subfolder, then
  // the name and its extension; none without a bundle.
  std::optional<std::filesystem::path> sharedSupportPath(const std::string& name, const std::string& extension,
                                                         const std::string& subfolder = {}) const;
};
