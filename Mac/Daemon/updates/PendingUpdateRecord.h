#pragma once
// One downloaded update waiting to be installed, as "PendingUpdates.xml" keeps it. Its
// identity is (name, version, extension), byte for byte.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates {

struct tagOfRecord {
  std::string name;
  std::string version;
  std::string extension;
  std::string path;
  std::string success;
  std::string cancel;
  std::string failure;
  std::int32_t rank = 0;     // -1 firmware, 0 the others; lower installs first
  std::int32_t status = 0;   // 0 waiting, 1 installation started, 2 failed or cancelled
  std::int32_t attempt = 0;  // installations started
  std::int32_t result = 0;   // the updater's code of the last failed installation
  bool force = false;        // installed without waiting for the user

  bool sameIdentity(const tagOfRecord& other) const {
    return name == other.name && version == other.version && extension == other.extension;
  }
};

// Whether a record read from the file may be acted on: name, version and extension are
// no path components ("/", "\", control characters, "." or "..") and the path is empty
// or the Updates folder. `why` names what is wrong otherwise.
bool IsUsableRecord(const tagOfRecord& record, const std::filesystem::path& updatesFolder, std::string* why = nullptr);

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates
