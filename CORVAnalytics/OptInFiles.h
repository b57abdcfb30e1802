#pragma once
// The two opt-in files. The suite defaults file is the user's own (read only when it is
// the user's regular file, written atomically 0600). The master opt-in file is the
// machine's, written by the setup tools as root: it counts only when it is a regular file
// owned by root that neither its group nor others may write; any other file there is
// taken as missing.

#include <filesystem>
#include <optional>

namespace corv {

// The "analytics" value of the file, none when the file or the key is missing or the
// file cannot be read or parsed.
std::optional<bool> readSuiteDefaultsOptIn(const std::filesystem::path& path);
std::optional<bool> readMasterOptIn(const std::filesystem::path& path);

// Replaces the file's content with { "analytics": optIn }; false when it cannot be written.
bool writeSuiteDefaultsOptIn(const std::filesystem::path& path, bool optIn);

}  // namespace corv
