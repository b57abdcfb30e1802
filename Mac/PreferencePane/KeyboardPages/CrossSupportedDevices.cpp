/*
 * Tells whether the successor's device list exists and has an entry, checking path, file type and
 * size before parsing. Each failure gives false rather than an error, so callers cannot tell a
 * missing list from a bad one.
 */
#include "Mac/PreferencePane/KeyboardPages/CrossSupportedDevices.h"

#include <system_error>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::keyboardpages {

std::filesystem::path CrossSupportedDevices::defaultPath() {
  const std::filesystem::path support = Corvane::KDeviceMgr::KUpdater::PathUtils::GetUserApplicationSupportFolder();
  // The empty path makes presentAt() answer false, instead of looking in a path relative to the
  // working directory.
  if (support.empty()) return {};
  return support / "CorvVelmora" / "CrossSupportedDevices.json";
}

bool CrossSupportedDevices::presentAt(const std::filesystem::path& path) {
  if (path.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size is tested before the file is loaded, which bounds what is parsed: 1048576 bytes pass,
  // 1048577 do not.
  if (error || size > kMaxFileBytes) {
    paneLog("CrossSupportedDevices", 1, "-- %s is unreadable or too large: taken as absent", path.c_str());
    return false;
  }
  const std::optional<plist::Value> list = JSON::loadDictionaryFromJSONFile(path);
  if (!list) return false;
  // Valid JSON is not enough: {} and [] both count as absent.
  if (const plist::Dictionary* d = list->asDict()) return !d->empty();
  if (const plist::Array* a = list->asArray()) return !a->empty();
  return false;
}

}  // namespace prefpane::keyboardpages
