/*
 * Tells whether any device settings file in a folder holds a travex configuration, by filtering on
 * file names, loading each match and stopping at the first hit.
 */
#include "Mac/Daemon/travex/StoredTravexConfigurations.h"

#include <string_view>
#include <system_error>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"

namespace travex_stored {
namespace {

constexpr std::string_view kDeviceSettingsFilePrefix = "com.corvane.manager.setting.";
constexpr std::string_view kDeviceSettingsFileEnding = ".plist";

bool holdsConfiguration(const plist::Dictionary& settings) {
  if (settings.getDict(travex_keys::kDaemonKeyTravexSettings)) return true;
  const plist::Dictionary* units = settings.getDict(kDaemonKeyUnitIdSettings);
  if (!units) return false;
  // A configuration may also sit one level down, under a unit's own entry; entries that are no
  // dictionary are passed over.
  for (const auto& entry : *units)
    if (const plist::Dictionary* unit = entry.value.asDict(); unit && unit->getDict(travex_keys::kDaemonKeyTravexSettings))
      return true;
  return false;
}

}  // namespace

bool anyStoredTravexConfiguration(const std::filesystem::path& settingsFolder) {
  std::error_code error;
  std::filesystem::directory_iterator files(settingsFolder, error);
  if (error) return false;
  // Iteration uses the error code instead of exceptions, so a folder that is missing or fails
  // midway gives false.
  for (const auto end = std::filesystem::directory_iterator(); files != end; files.increment(error)) {
    if (error) return false;
    const std::string name = files->path().filename().string();
    // The cheap name test comes first, so unrelated files are never loaded.
    if (!name.starts_with(kDeviceSettingsFilePrefix) || !name.ends_with(kDeviceSettingsFileEnding)) continue;
    if (!files->is_regular_file(error) || error) continue;
    const auto settings = QBSettingsManager::loadPesistentDictionary(files->path());
    // A file that cannot be loaded is skipped and the search goes on.
    if (settings && holdsConfiguration(*settings)) return true;
  }
  return false;
}

}  // namespace travex_stored
