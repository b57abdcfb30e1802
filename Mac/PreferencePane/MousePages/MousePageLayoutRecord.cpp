/*
 * Looks up a nib's picture geometry, reading its file at the first request and answering later
 * ones from a process-wide cache, failures included.
 */
#include "Mac/PreferencePane/MousePages/MousePageLayoutRecord.h"

#include <map>
#include <optional>
#include <utility>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::mousepages {

const DevicePictureGeometry* MousePageLayoutRecord::forNib(const PaneResources& resources, const std::string& nib) {
  static std::map<std::pair<std::string, std::string>, std::optional<DevicePictureGeometry>> records;
  const std::string folder = resources.bundle().resourcesPath.string();
  // Only a new key inserts an (empty) entry, so `fresh` marks the one attempt to read; a failed
  // read stays empty and is neither retried nor logged again.
  auto [entry, fresh] = records.try_emplace({folder, nib});
  if (fresh) {
    // Resources without a folder hold no records.
    const auto file = folder.empty() ? std::filesystem::path() : resources.bundle().pathForResource(nib, kExtension);
    std::string error = "no such record";
    if (!file.empty()) entry->second = DevicePictureGeometry::read(file, &error);
    if (!entry->second)
      paneLog("MousePageLayoutRecord", 0, "ERROR: no layout record for %s in \"%s\" (%s): the built-in places are used",
              nib.c_str(), folder.c_str(), error.c_str());
  }
  // Map nodes do not move, so the pointer stays valid while further records are added.
  return entry->second ? &*entry->second : nullptr;
}

}  // namespace prefpane::mousepages
