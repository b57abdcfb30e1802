#pragma once
// The user's stored analytics events in the upload client's data folder: the events file,
// its batch files (the events file's name, a number and ".current") and its leftover file
// (the name followed by ".send"). Removed when the user opts out, under the events file's
// lock, so that no client is half-way through appending a batch; the ids in the client's
// registry go with them.

#include <filesystem>
#include <string>
#include <vector>

namespace corv {

inline constexpr const char* kEventsFileName = "ulsevents.json";
// The client's registry (a JSON object) and its members that tell this user's uploads
// apart: the client's id and the current upload's.
inline constexpr const char* kRegistryFileName = "registry.json";
inline constexpr const char* kRegistryIdentityKeys[] = {"ClientId", "UploadId"};

// Removes the files; answers the names removed.
std::vector<std::string> removeUserEventFiles(const std::filesystem::path& clientDataFolder);

// Takes the client's and the upload's ids out of the registry, under the registry's lock
// as the client takes it, keeping its other members (the upload time, the tunables); a
// registry that is no JSON object is emptied. A client started later makes new ids.
// Answers whether the registry holds no id now (also when there is no registry).
bool removeClientIdentity(const std::filesystem::path& clientDataFolder);

}  // namespace corv
