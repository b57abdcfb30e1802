#include "Mac/Daemon/updates/PendingUpdateRecord.h"

#include <algorithm>
#include <string_view>

namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates {

namespace {

bool isPathComponent(std::string_view text) {
  if (text == "." || text == "..") return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool IsUsableRecord(const tagOfRecord& record, const std::filesystem::path& updatesFolder, std::string* why) {
  const std::pair<const char*, const std::string*> components[] = {
      {"name", &record.name}, {"version", &record.version}, {"extension", &record.extension}};
  for (const auto& [what, value] : components) {
    if (!isPathComponent(*value)) {
      if (why) *why = std::string("its ") + what + " is no plain file name";
      return false;
    }
  }
  if (!record.path.empty() &&
      withoutTrailingSlashes(record.path) != withoutTrailingSlashes(updatesFolder.native())) {
    if (why) *why = "its path is not the Updates folder";
    return false;
  }
  return true;
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates
