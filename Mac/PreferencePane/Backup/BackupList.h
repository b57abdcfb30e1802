#pragma once
// The account's backup paths as the agent lists them, turned into the backup entries of one
// device model, newest first. A path reads
//   /<platform>/<system version>/<computer id>/<model id, hex>/<serial, hex>/<UTC time>/<name>::<maker>::<model>::
// and only paths of this platform ("linux", in any case) and of the model asked for make an
// entry; a path that does not match, has no readable serial or an unreadable time is left
// out. An entry is a dictionary:
//   "computer" {"name", "model", "identifier", "system" {"name", "version"}},
//   "Device" {"model" (text), "serial" (number)}, "when" (date), "path", and later "selected".

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Backup/BackupListNames.h"
#include "Platform/plist/Value.h"

namespace prefpane {

namespace BackupList {

inline constexpr const char* kPlatformName = "linux";

// The entries of `modelId` from the agent's JSON text of path strings, newest first; none
// (the caller keeps what it has) for an empty or unreadable text or an empty array.
std::optional<plist::Array> entriesFromPathList(const std::string& json, std::uint32_t modelId, const Names& names);

// The entry of one path, or none when it is left out.
std::optional<plist::Dictionary> entryFromPath(const std::string& path, std::uint32_t modelId, const Names& names);

// The first entry marked "selected", or null.
const plist::Dictionary* selectedEntry(const plist::Array& entries);
// Marks the entry at `index` selected and every other one not.
void selectOnly(plist::Array& entries, std::size_t index);

}  // namespace BackupList
}  // namespace prefpane
