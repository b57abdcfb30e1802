#pragma once
// One host channel of a device and the computer paired on it: identity, system, switch
// zone depths, desktop, displays, bridges out of its edges and the keyboards that follow
// the mouse there. `revision` counts the changes the owning computer made to the entry.
//
// Equal when every field is, except the three system version texts.

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Rect.h"
#include "CrossPlatform/travex/src/Bridge.h"
#include "CrossPlatform/travex/src/KeyboardInfo.h"
#include "CrossPlatform/travex/src/TravexMonitorInfo.h"

namespace corvane {
class ISystemInfo;
}

namespace corvane::travex {

class HostInfo : public Equatable<HostInfo> {
 public:
  HostInfo();

  bool Equals(const HostInfo& other) const override;

  void Serialize(JSONWriter& writer) const;
  // Fills the entry from one host object; absent members leave the defaults, an absent
  // "host_id" takes the value of "host_name".
  void Parse(const rapidjson::Value& object);

  // The displays `systemInfo` (this computer's) lists: when it lists any, they replace
  // `monitors` and the work area takes the main display's size (its origin stays).
  void UpdateMonitors(ISystemInfo& systemInfo);
  // Removes the first bridge (in set order) to `targetHostIndex`; whether one was there.
  bool RemoveBridgeToTargetHost(std::uint32_t targetHostIndex);

  std::uint32_t host_index = NO_CURRENT_HOST;
  std::string host_id;
  std::string host_name;
  std::uint32_t status = 0;
  std::string bus_type;
  std::string os_type = "Unknown";
  std::string os_major_version;
  std::string os_minor_version;
  std::string os_patch_version;
  std::uint32_t left_edge_threshold = 0;
  std::uint32_t right_edge_threshold = 0;
  std::uint32_t top_edge_threshold = 0;
  std::uint32_t bottom_edge_threshold = 0;
  Rect desktop_workarea;
  bool configured = false;
  std::uint32_t disable_travex_multiple_monitor = 0;
  std::vector<TravexMonitorInfo> monitors;
  std::uint32_t revision = 0;
  BridgeSet bridges;
  std::vector<KeyboardInfo> keyboards_device_info;
};

// Same length and pairwise equal, in order.
bool SameMonitors(const std::vector<TravexMonitorInfo>& a, const std::vector<TravexMonitorInfo>& b);

}  // namespace corvane::travex
