#pragma once
// The system data that describes the computer in the header of an upload: the maker's
// devices (DeviceData.h), the processor, memory, operating system, locale, time zone,
// screens, USB devices and root volume encryption. The device part is slow to gather: it is
// kept for a minute, and gathered by one thread at a time.
//
// Files are read below the system root of the seams ("/" on the machine, a tree of
// fixtures in tests).

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace uls {

class DebugStream;
struct Seams;
class Registry;

namespace OSData {

// "ostype" "linux", "osmajor", "osminor", "osbuild": the distribution's version.
void GetOSVersionOnly(nlohmann::json& data, const Seams& seams);
// The version members, "cpu", "physmem", "boottime", "lang", "model", "manufacturer",
// "tzoffset", "monitors", "usb" and "filevaulton". Returns 0.
int GetOSData(nlohmann::json& data, const Seams& seams);
// "true", "false" or "none" (the root volume's encryption cannot be told).
std::string FileVaultStatus(const Seams& seams);
// Adds "usb": {"a": ["VID_%04X&PID_%04X", ...]}; -1 (and no member) when the USB devices
// cannot be listed.
int GetVIDPIDS(nlohmann::json& data, const Seams& seams);
// Whole per cent of free space on the volume of the file's folder; 100 when the volume's
// sizes cannot be read (nothing is deleted for want of space then).
int GetDiskFree(const std::string& filePath, const Seams& seams);

}  // namespace OSData

// The system data of one client, with the device part it gathered last.
class SystemData {
 public:
  // Reads below the seams' system root and gathers the devices through them; the upload id
  // comes from `registry`; writes to `debug`. They outlive it.
  SystemData(const Seams& seams, Registry& registry, DebugStream& debug)
      : seams_(seams), registry_(registry), debug_(debug) {}
  SystemData(const SystemData&) = delete;
  SystemData& operator=(const SystemData&) = delete;

  // The system data, or a copy of the device part alone when it was gathered within the
  // last minute or another thread is gathering it now.
  nlohmann::json collect();

 private:
  const Seams& seams_;
  Registry& registry_;
  DebugStream& debug_;
  // One gathering of device data at a time; the device part it gathered last and when,
  // under a lock of their own so that a collection that finds the gathering busy can read
  // them.
  std::mutex deviolk_;
  std::mutex cacheMutex_;
  nlohmann::json cachesysdata_;
  std::chrono::system_clock::time_point cachetime_{};
};

}  // namespace uls
