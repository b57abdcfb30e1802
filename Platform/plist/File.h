#pragma once
// Files of the suite's own: read whole (up to a size bound), and written atomically (a
// temporary file in the same folder, fsync, rename over the target, fsync of the folder).
// New folders are made 0700 and files 0600.
//
// A temporary file is named "." + target name + ".writer-<pid>." + six random characters,
// so that a cleaner can tell whether its writer still runs (see OwnFile.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <span>

#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"

namespace plist {

// Files larger than this are refused by the readers here: nothing the suite stores comes
// near it.
inline constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

// The whole file; an error names the path and the system's reason.
Result<Data> readFile(const std::filesystem::path& path, std::size_t maxSize = kMaxFileSize);

// The name of a temporary file of `target` that writer `pid` makes, without the random part
// ("." + target + ".writer-<pid>."), and the writer's pid read back from a temporary
// file's name (nullopt for other names).
std::string temporaryFilePrefix(const std::string& target, long pid);
std::optional<long> temporaryFileWriter(const std::string& name, const std::string& target);

// Creates each missing folder of `dir` with mode 0700; existing folders are left as they are.
Result<void> makeFolders(const std::filesystem::path& dir);

// Writes bytes to path atomically with mode 0600, creating missing parent folders 0700. A
// rename that finds its temporary file gone (removed by a cleaner) is tried again.
Result<void> writeFileAtomically(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

// A property-list file of either format.
Result<Value> readPropertyListFile(const std::filesystem::path& path);
Result<void> writePropertyListFile(const std::filesystem::path& path, const Value& value,
                                   Format format = Format::Binary);

}  // namespace plist
