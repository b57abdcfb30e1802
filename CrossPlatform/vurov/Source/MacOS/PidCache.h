#pragma once
// The HID bus's product-id cache of Bluetooth devices: address text -> product id,
// kept in "ble_pids.xml" (an XML property list holding one dictionary) in the
// library's data directory, so that paired devices the system cannot identify are
// known across restarts. The file is always written whole and atomically.
//
// No lock of its own: its users (the bus's jobs, the device manager's setting of the
// directory, a device's open) run on the library's internal job queue.

#include <cstdint>
#include <map>
#include <string>

namespace vurov {

class PidCache {
 public:
  static constexpr const char* kFileName = "ble_pids.xml";

  // Sets the data directory; with a non-empty one, merges the file over the map and
  // writes the map back. (The bus then enumerates again.)
  void setDirectory(const std::string& directory);
  const std::string& directory() const { return m_directory; }
  // The file's path, empty without a directory.
  std::string path() const;

  // True, with `pid` set, when the address is cached; `pid` stays as it was otherwise.
  bool lookupPid(const std::string& address, int32_t& pid) const;
  // Records a product id; writes the file when the map changed and a directory is set.
  void cachePid(const std::string& address, int32_t pid);
  // Writes the map to the file; false when there is no directory or the write failed
  // (logged; the old file stays).
  bool savePidCache();

  const std::map<std::string, int32_t>& entries() const { return m_pids; }

 private:
  std::map<std::string, int32_t> m_pids;
  std::string m_directory;
};

}  // namespace vurov
