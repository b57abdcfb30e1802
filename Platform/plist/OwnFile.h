#pragma once
// The user's own stored property-list files (settings, defaults): how they are read, what
// happens to one that does not parse, to the temporary files of writers that were killed,
// and to the folder that holds them.
//
// Reading tells apart a file that is absent, one that cannot be read now (an I/O error, too
// many open files, no permission, a file of another user or one reached through a symbolic
// link, a file beyond the size bound) and one that was read whole and does not parse: only
// the last is corrupt. A caller keeps an unreadable file where it is and writes nothing to
// its path until it reads again; a corrupt one is kept aside as a numbered copy.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/plist/File.h"
#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"

namespace plist {

enum class OwnFileStatus {
  Read,        // `value` holds the file's value
  Absent,      // no file at the path
  Unreadable,  // the file may be sound but could not be read now (see `error`)
  Corrupt,     // read whole, and it does not parse (see `error`)
};

struct OwnFileRead {
  OwnFileStatus status = OwnFileStatus::Absent;
  Value value;
  std::string error;
};

// Reads a property-list file that must be a regular file owned by the user, opened without
// following a symbolic link, and at most `maxSize` bytes.
OwnFileRead readOwnPropertyListFile(const std::filesystem::path& path, std::size_t maxSize = kMaxFileSize);

// The same for a file of any owner (a file the system's administrator provides).
OwnFileRead readStoredPropertyListFile(const std::filesystem::path& path, std::size_t maxSize = kMaxFileSize);

// Corrupt copies of a file kept at once: beyond this, the oldest go.
inline constexpr std::size_t kCorruptCopiesKept = 20;

// Moves `path` aside as its newest corrupt copy: "<path>.corrupt" for the first, then
// "<path>.corrupt.1", ".2", ... numbered past every copy there is (no copy is ever
// replaced). When more than kCorruptCopiesKept copies are left, the oldest are removed,
// never the newest. Gives the copy's path.
Result<std::filesystem::path> keepCorruptCopy(const std::filesystem::path& path);

// Removes, from `folder`, the temporary files of atomic writes to files whose names start
// with `targetPrefix` whose writer is gone: the writer's pid in the name no longer runs, or
// the file is older than any write takes. Temporary files of earlier builds carry no pid
// and are removed as before. Gives the names removed.
std::vector<std::string> removeStrayTemporaryFiles(const std::filesystem::path& folder,
                                                   const std::string& targetPrefix);

// Creates `folder` (and missing parents) with mode 0700 and, when it exists with a wider
// mode and belongs to the user, narrows it to 0700. A folder of another user is refused.
Result<void> makePrivateFolder(const std::filesystem::path& folder);

}  // namespace plist
