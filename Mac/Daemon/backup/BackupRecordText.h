#pragma once
// Backup records as text: a device's settings as pretty-printed JSON for the cloud, and a
// downloaded record (outside input) read back into settings, refused when it is larger than
// 1 MiB or nested deeper than a settings file may be, before any parser sees it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace agent::backup {

inline constexpr std::size_t kLongestRecord = 1024 * 1024;

// The deepest nesting of arrays and objects in a JSON text (strings skipped); counting stops
// once it passes `limit`.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit);

// The record's settings; nullopt with `error` set for a record too large, too deep, not
// JSON or no JSON object.
std::optional<plist::Dictionary> readBackupRecord(std::string_view record, std::string* error = nullptr);

// Pretty-printed JSON of the settings; nullopt with `error` set when they cannot be JSON.
std::optional<std::string> writeBackupRecord(const plist::Dictionary& settings, std::string* error = nullptr);

}  // namespace agent::backup
