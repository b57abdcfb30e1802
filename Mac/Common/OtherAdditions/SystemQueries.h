#pragma once
// Questions about the machine: clock, processor, portability, administrator user.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corv {

// The monotonic clock in nanoseconds.
std::uint64_t upTimeInNanoSeconds();

// "Admin" when the process's user is a member of one of the administrator groups
// ("sudo", "wheel", "admin"), else "Standard".
std::string loggedInUserType();

// YES on an Arm processor.
bool isM1Processor();

// YES when the machine is a portable: a battery is present under
// /sys/class/power_supply or the firmware's chassis type is a portable one.
bool isMacPortable(const std::filesystem::path& root = "/");

// A text of the firmware's identity, such as "sys_vendor" or "product_name", from
// root/sys/class/dmi/id (its line feed cut); none when the file is missing or empty.
std::optional<std::string> firmwareIdentity(const std::string& field, const std::filesystem::path& root = "/");

}  // namespace corv
