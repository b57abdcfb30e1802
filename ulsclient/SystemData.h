#pragma once
// The system data that describes the computer in the header of an upload: the maker's
// devices (DeviceData.h), the processor, memory, operating system, locale, time zone,
// screens, USB devices and root volume encryption. The device part is slow to gather: it is
// kept for a minute, and gathered by one thread at a time.
//
// Files are read below the system root of the seams ("/" on the machine, a tree of
// fixtures in tests).

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace uls {

namespace OSData {

// "ostype" "linux", "osmajor", "osminor", "osbuild": the distribution's version.
void GetOSVersionOnly(nlohmann::json& data);
// The version members, "cpu", "physmem", "boottime", "lang", "model", "manufacturer",
// "tzoffset", "monitors", "usb" and "filevaulton". Returns 0.
int GetOSData(nlohmann::json& data);
// "true", "false" or "none" (the root volume's encryption cannot be told).
std::string FileVaultStatus();
// Adds "usb": {"a": ["VID_%04X&PID_%04X", ...]}; -1 (and no member) when the USB devices
// cannot be listed.
int GetVIDPIDS(nlohmann::json& data);
// Whole per cent of free space on the volume of the file's folder; 100 when the volume's
// sizes cannot be read (nothing is deleted for want of space then).
int GetDiskFree(const std::string& filePath);

}  // namespace OSData

// Upload::CollectSystemData (Registry.h): the system data, or a copy of the device part
// alone when it was gathered within the last minute or another thread is gathering it now.

// Forgets the device part gathered last.
void resetSystemDataForTests();

}  // namespace uls
