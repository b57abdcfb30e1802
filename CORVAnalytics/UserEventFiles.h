#pragma once
// The user's stored analytics events in the upload client's data folder: the events file,
// its batch files (the events file's name, a number and ".current") and its leftover file
// (the name followed by ".send"). Removed when the user opts out, under the events file's
// lock, so that no client is half-way through appending a batch.

#include <filesystem>
#include <string>
#include <vector>

namespace corv {

inline constexpr const char* kEventsFileName = "ulsevents.json";

// Removes the files; answers the names removed.
std::vector<std::string> removeUserEventFiles(const std::filesystem::path& clientDataFolder);

}  // namespace corv
