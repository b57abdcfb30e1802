#pragma once
// Host slots of a simulated multi-host device, served by change host (0x1814) and hosts
// information (0x1815).
//
// 0x1814:  0 -> host count, current host, flags;  1 p0 host (switches);  2 -> one cookie per slot
//          3 p0 host, p1 cookie -> host, cookie
// 0x1815:  0 -> capability mask (2), host count, current host
//          1 p0 host -> host, status, bus, pages, name length, max name length
//          2 p0 host, p1 page -> host, page, 14 descriptor bytes
//          3 p0 host, p1 offset -> host, offset, up to 14 name bytes
//          4 p0 host, p1 offset, p2.. up to 14 name bytes (written up to the max name length)
//          5 p0 from, p1 to (the slots change places);  6 p0 host (the slot is emptied)
//          7 p0 host -> host, OS type, major, minor (2), patch (2)
//          8 p0 host, p1 OS type, p2 major, p3-4 minor, p5-6 patch
// A host index beyond the slots: InvalidArgument.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureChangeHost = 0x1814;
inline constexpr uint16_t kFeatureHostsInfos = 0x1815;

struct HostSlot {
  uint8_t status = 0;  // non-zero: paired
  uint8_t busType = 0;
  uint8_t pages = 1;
  std::string name;
  uint8_t maxNameLength = 40;
  uint8_t osType = 0, osMajor = 0;
  uint16_t osMinor = 0, osPatch = 0;
  uint8_t cookie = 0;
};
struct HostSlots {
  std::vector<HostSlot> slots;
  uint8_t current = 0;
  uint8_t flags = 0;
  uint16_t capabilityMask = 0;
  std::vector<uint8_t> switches;  // every host switched to, in order
};

// `switched`, when given, is told of every switch (function 1) once the slots say it.
VextorFeature changeHostFeature(std::shared_ptr<Guarded<HostSlots>> hosts,
                                std::function<void(uint8_t host)> switched = {});
VextorFeature hostsInfosFeature(std::shared_ptr<Guarded<HostSlots>> hosts);

}  // namespace sim
