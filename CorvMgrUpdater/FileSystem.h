#pragma once
// The job's file steps, each logged when it fails.

#include <filesystem>
#include <string>

namespace purvek::fileSystem {

// An entry at the path (a link counts as itself).
bool fileExists(const std::string& path);
// true when removed or not there.
bool deleteFile(const std::string& path);
// The bytes of `from` into a new file `to` (0600), replacing it; the folder is made (0700).
bool copyFile(const std::string& from, const std::string& to);
// Renames, replacing the destination.
bool moveFile(const std::string& from, const std::string& to);
// A folder of this user's only: made 0700 where missing, no link, ours, and no one else
// may enter it (an own folder with wider rights is narrowed to 0700).
bool preparePrivateFolder(const std::filesystem::path& folder);

}  // namespace purvek::fileSystem
