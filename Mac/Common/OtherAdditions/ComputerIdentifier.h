#pragma once
// The stable identifier of this computer that the agent and the settings window both use:
// the machine id keyed for this suite (32 lower-case hexadecimal digits), so that the machine
// id itself, or a plain digest of it, never leaves the computer. It is systemd's
// application-specific machine id for kSuiteApplicationId.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corv {

// The suite's application id for keyed machine ids.
inline constexpr const char* kSuiteApplicationId = "b7e14c2a9d5f4e8391c6a0f2d8b35e71";

// Where the machine id is kept, in the order they are read.
const std::vector<std::filesystem::path>& defaultMachineIdFiles();

// The identifier of the machine id in the first of the files that holds one; nullopt when none
// does. For the system's own files it is systemd's answer for the running machine.
std::optional<std::string> computerIdentifierFromMachineId(const std::vector<std::filesystem::path>& machineIdFiles);

// The application-specific id of a machine id (32 hexadecimal digits) for an application id,
// derived as systemd derives it; nullopt when either is no id.
std::optional<std::string> appSpecificMachineId(const std::string& machineId, const std::string& applicationId);

}  // namespace corv
