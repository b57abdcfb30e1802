#pragma once
// Files of the suite's own: read whole, and written atomically (a temporary file in the
// same folder, fsync, rename over the target, fsync of the folder). New folders are made
// 0700 and files 0600.

#include <cstdint>
#include <filesystem>
#include <span>

#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"

namespace plist {

// The whole file; an error names the path and the system's reason.
Result<Data> readFile(const std::filesystem::path& path);

// Writes bytes to path atomically with mode 0600, creating missing parent folders 0700.
Result<void> writeFileAtomically(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

// A property-list file of either format.
Result<Value> readPropertyListFile(const std::filesystem::path& path);
Result<void> writePropertyListFile(const std::filesystem::path& path, const Value& value,
                                   Format format = Format::Binary);

}  // namespace plist
