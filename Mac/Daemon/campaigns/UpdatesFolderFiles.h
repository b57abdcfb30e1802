#pragma once
// The downloaded files of the Updates folder that the campaign managers take in: a file
// qualifies by parts of its name, its detached signature files (".sig", ".sigx") are
// passed over, and only regular files are taken (a link is not followed). Names are
// listed in byte order, so "first" and "last" are the same on every machine.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace updates_folder {

// The names of the folder, sorted; none when it cannot be listed.
std::optional<std::vector<std::string>> listing(const std::filesystem::path& folder);
// Whether `name` contains `part` and `extension` (".json", ".png") but neither
// `extension` + ".sig" nor `extension` + ".sigx".
bool qualifies(const std::string& name, const std::string& part, const std::string& extension);
// The first or last qualifying regular file's path (other kinds of entry, links among
// them, do not qualify); none when there is none.
enum class Pick { First, Last };
std::optional<std::filesystem::path> pick(const std::filesystem::path& folder, const std::string& part,
                                          const std::string& extension, Pick which);

}  // namespace updates_folder
