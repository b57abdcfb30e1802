#pragma once
// The library's configuration store: boolean configuration items and the records of the
// Pellar devices. Shared by the device manager, every device object and every receiver
// bus, and read on their threads; every operation runs under the store's mutex and none
// calls out while holding it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"

namespace vurov {

// The configuration item after ResetPolicy2: it has no printed name, defaults to false,
// rebuilds the busses when it changes and is read by nothing else.
inline constexpr ConfigItem kConfigItem13 = static_cast<ConfigItem>(13);

class Configuration {
 public:
  Configuration() = default;
  // Copies the other configuration's items (not its Pellar devices).
  explicit Configuration(const std::shared_ptr<Configuration>& other);
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  // The item's value; false for an item that was never set.
  bool get(ConfigItem item);
  void set(ConfigItem item, bool value);
  // Inserts the record, or replaces the whole record of that product id.
  void add_pellar_device(int32_t pid, PellarDevice device);
  std::map<int32_t, PellarDevice> get_pellar_devices();

 private:
  std::mutex m_mutex;
  std::map<ConfigItem, bool> m_items;
  std::map<int32_t, PellarDevice> m_pellar_devices;
};

}  // namespace vurov
