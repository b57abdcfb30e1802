#pragma once
// Reading and writing the library's own stored files safely: a file is read only when it
// is a regular file owned by the user, and written through a temporary file in the same
// folder (mode 0600) that is synced and renamed over the old one, so readers see the old
// or the new content, never a mix, even when two writers race.

#include <cstddef>
#include <string>

namespace vurov {

enum class PrivateFileRead {
  Read,     // contents filled
  Absent,   // cannot be opened (missing, no permission, a folder, ...)
  Refused,  // exists but is not a regular file owned by the user
  TooLarge, // larger than the caller's bound (nothing is read)
};

PrivateFileRead read_private_file(const std::string& path, std::string& contents, size_t max_size);

// False when the folder is missing or not writable, or writing, syncing or renaming failed
// (the old file then stays as it was and no temporary file is left behind).
bool write_private_file(const std::string& path, const std::string& contents);

}  // namespace vurov
