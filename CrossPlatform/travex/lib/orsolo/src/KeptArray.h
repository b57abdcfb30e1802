#pragma once
// What the layer keeps across restarts: each kind of state in a file of its own, a binary
// property list holding one array, read back at the next start.

#include <cstddef>
#include <filesystem>
#include <optional>

#include "Platform/plist/PropertyList.h"

namespace corvane::orsolo {

// The array `file` holds; none when there is no file, and none (logged as "Ignoring the
// <what> in '<file>': <reason>") when it cannot be read, is larger than `maxSize` or holds
// no array.
std::optional<plist::Array> ReadKeptArray(const std::filesystem::path& file, size_t maxSize, const char* what);

// Writes `entries` to `file` (atomically, 0600); whether it was written. A failure is logged
// ("Unable to keep the <what>: <reason>") once while `failing` stays set; a write that
// succeeds clears it.
bool WriteKeptArray(const std::filesystem::path& file, plist::Array entries, const char* what, bool& failing);

}  // namespace corvane::orsolo
