#pragma once
// The stable identifier of this computer that the agent and the settings window both use:
// the MD5 checksum (32 lower-case hexadecimal digits) of the machine id, read from the
// first of the given files that holds one.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corv {

// Where the machine id is kept, in the order they are read.
const std::vector<std::filesystem::path>& defaultMachineIdFiles();

// nullopt when no file holds a machine id.
std::optional<std::string> computerIdentifierFromMachineId(const std::vector<std::filesystem::path>& machineIdFiles);

}  // namespace corv
