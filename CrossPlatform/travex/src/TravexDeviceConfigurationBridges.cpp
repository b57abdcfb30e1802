// The bridge rules of a configuration: void and contradictory bridges removed, the test
// for a loop through three hosts, incoming bridges, and the update run before the switch
// zones are built.

#include <cstdlib>

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "CrossPlatform/travex/src/TravexMatrix.h"

namespace corvane::travex {
namespace {

// Highest channel index. FindBridge rejects anything above it, and LogBridges walks up to it.
constexpr std::uint32_t kLastChannel = 2;

// Host channels between the bridge's source and its target.
std::int32_t BridgeLength(std::uint32_t source, std::uint32_t target) {
  // The casts come before the subtraction because 0 - 2 in unsigned arithmetic would wrap; signed,
  // channels 0 and 2 are 2 apart and neighbours are 1 apart.
  return std::abs(static_cast<std::int32_t>(source) - static_cast<std::int32_t>(target));
}

void LogRemoved(const std::string& edge, std::uint32_t source, std::uint32_t target) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex]     -- removing %s bridge from index %u to index %u", edge.c_str(),
               source, target);
}

}  // namespace

// Drops the bridges of one host that name no edge. hostIndex must be a key of the record, since
// the lookup by [] would otherwise add a default entry.
void TravexDeviceConfiguration::CleanUpBridges(std::uint32_t hostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDeviceConfiguration::CleanUpBriges(host %d)",
               static_cast<int>(hostIndex));
  if (!ValidateHostsInfo()) return;
  BridgeSet& bridges = hostsinfos[hostIndex].bridges;
  for (auto it = bridges.begin(); it != bridges.end();) {
    if (!it->edge.empty()) {
      ++it;
      continue;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexDeviceConfiguration::CleanUpBridges - removed bridge to target host: %d with empty "
                 "edge.",
                 static_cast<int>(it->target_host_index));
    bridges.erase(it);
    // The erase invalidates the iterator, so the walk restarts. It still ends, because each
    // restart follows a removal and the set has become smaller.
    it = bridges.begin();
  }
}

// Visits the hosts once in ascending key order, and a removal at one host is seen by those after
// it. With only 0 to 1 and 1 to 2 stored, host 0 has nothing incoming and loses its bridge; host 1
// then has nothing incoming either and loses its own.
bool TravexDeviceConfiguration::RemoveInvalidBridges() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDeviceConfiguration::RemoveInvalidBridges begin...");
  bool removed = false;
  for (auto& [key, entry] : hostsinfos) {
    const std::uint32_t x = entry.host_index;
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- going through index: %d", static_cast<int>(x));
    if (entry.bridges.size() == 2) {
      auto it = entry.bridges.begin();
      // Copies, because erasing by value below destroys the stored bridge while its edge and
      // target are still being used.
      const Bridge b1 = *it++;
      const Bridge b2 = *it;
      std::int32_t len1 = BridgeLength(x, b1.target_host_index);
      std::int32_t len2 = BridgeLength(x, b2.target_host_index);
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex]     -- there are 2 outgoing bridges (len1 = %d, len2 = %d)",
                   len1, len2);
      // Two bridges leaving by the same edge contradict each other when one spans two channels. If
      // host 0 has bridges on one edge to 1 and 2, the lengths are 1 and 2 and the one to 2 goes.
      // From host 1 both neighbours are at length 1, so this case does not arise there.
      if (b1.edge == b2.edge && (len1 == 2 || len2 == 2)) {
        const Bridge& longer = len1 > len2 ? b1 : b2;
        LogRemoved(longer.edge, x, longer.target_host_index);
        entry.bridges.erase(longer);
        entry.revision += 1;
        removed = true;
      }
    }
    // Gathered after the outgoing check and not refreshed after the incoming one, which removes at
    // most one of two sources, so an empty list still means that nothing leads here.
    std::vector<std::uint32_t> sources = IncomingBridgesOriginatingIndexes(x);
    if (sources.size() == 2) {
      const std::uint32_t s1 = sources[0], s2 = sources[1];
      const Bridge* into1 = FindBridge(s1, x);
      const Bridge* into2 = FindBridge(s2, x);
      std::int32_t len1 = BridgeLength(s1, x);
      std::int32_t len2 = BridgeLength(s2, x);
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex]     -- there are 2 incoming bridges (len1 = %d, len2 = %d)",
                   len1, len2);
      // A bridge that cannot be found (a source above channel 2) takes no part.
      if (into1 && into2 && into1->edge == into2->edge && (len1 == 2 || len2 == 2)) {
        // The same rule seen from the target, where the bridge to remove belongs to another host.
        // For x = 2 with sources 0 and 1 the lengths are 2 and 1, so host 0 loses its bridge and
        // its revision rises, not that of x.
        const std::uint32_t farther = len1 < len2 ? s2 : s1;
        // Logged before the removal, since into1 may point at the very bridge that is about to go.
        LogRemoved(into1->edge, farther, x);
        HostInfo& source = hostsinfos[farther];
        if (source.RemoveBridgeToTargetHost(x)) removed = true;
        source.revision += 1;
      }
    }
    // The size is read anew, so a host cut from two bridges to one above is tested here as well. A
    // host with a single way out and no way in loses that bridge.
    if (entry.bridges.size() == 1 && sources.empty()) {
      const Bridge lonely = *entry.bridges.begin();
      TRAVEX_TRACE(kTravexTag, kTraceDebug,
                   "[Travex]     -- bridge from host index %u to index %u on the %s is invalid. Removing it.", x,
                   lonely.target_host_index, lonely.edge.c_str());
      entry.bridges.erase(lonely);
      removed = true;
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] ... TravexDeviceConfiguration::RemoveInvalidBridges. Bridges were removed: %s",
               removed ? "YES" : "NO");
  return removed;
}

// Tells whether the bridge, together with those already stored, would close a ring of three hosts;
// the record is not changed. For a bridge from 0 to 1 with 1 to 2 and 2 to 0 stored, the walk goes
// from 1 to 2, then to 0, which is the source, so the answer is true. With 2 to 1 in place of 2 to
// 0 it stops at 2 and the answer is false.
bool TravexDeviceConfiguration::BridgeWouldCreateLoop(const Bridge& bridge, std::uint32_t sourceHostIndex) {
  const std::uint32_t target = bridge.target_host_index;
  const std::uint32_t source = sourceHostIndex;
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDeviceConfiguration::BridgeWouldCreateLoop(bridge to %d, source index is %d)",
               static_cast<int>(target), static_cast<int>(source));
  if (!ValidateHostsInfo()) return false;
  auto noBridges = [](std::uint32_t host) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "-- target host at index %d does not yet have bridges. No loop would be created.",
                 static_cast<int>(host));
  };
  std::uint32_t current = target;
  bool followed = false;
  // Two steps: from the target to a third host, then from it onward; a bridge straight
  // back to the source only counts on the second step.
  for (int remaining = 2; remaining >= 1; --remaining) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- %d attempts remaining", remaining);
    // A target outside the record (a channel nobody has) has no bridges; no entry is made.
    auto found = hostsinfos.find(current);
    if (found == hostsinfos.end() || found->second.bridges.empty()) {
      noBridges(current);
      return false;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- examining bridges for host: %d", static_cast<int>(current));
    followed = false;
    for (const Bridge& next : found->second.bridges) {
      // Going back to the target would close a pair, not a ring of three, so such a bridge is
      // skipped on both steps.
      if (next.target_host_index == target) {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "     -- bridge targeting %d - we keep looking", static_cast<int>(target));
      } else if (remaining == 2 && next.target_host_index == source) {
        TRAVEX_TRACE(kTravexTag, kTraceDebug,
                     "     -- bridge targeting %d would create a direct loop (we are looking for 3 host loops), so "
                     "keep looking",
                     static_cast<int>(source));
      } else {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "     -- bridge targeting %d - following it",
                     static_cast<int>(next.target_host_index));
        current = next.target_host_index;
        followed = true;
        // The first bridge that qualifies is enough: among three channels, with source and target
        // distinct, each step leaves just one host to go to.
        break;
      }
    }
    if (!followed) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "     -- no bridge found for host %d that would lead us into a loop",
                   static_cast<int>(current));
      break;
    }
  }
  // When a step found nothing to follow, current is still the last host reached, so stopping early
  // at the third host does not count as a loop.
  if (current == source) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- we have reached %d through a loop. Returning true.",
                 static_cast<int>(source));
    return true;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- no loop would be created. Returning false.");
  return false;
}

// Lists each source once, in ascending key order, however many of its bridges lead to the target.
// A bridge from the target to itself is ignored, so in a three-host record two sources mean both
// other hosts.
std::vector<std::uint32_t> TravexDeviceConfiguration::IncomingBridgesOriginatingIndexes(
    std::uint32_t targetHostIndex) const {
  std::vector<std::uint32_t> sources;
  for (const auto& [key, host] : hostsinfos) {
    if (host.host_index == targetHostIndex) continue;
    for (const Bridge& bridge : host.bridges) {
      if (bridge.target_host_index == targetHostIndex) {
        sources.push_back(host.host_index);
        break;
      }
    }
  }
  return sources;
}

// The pointer leads into the source's own set and is good only until that bridge is removed.
const Bridge* TravexDeviceConfiguration::FindBridge(std::uint32_t sourceHostIndex, std::uint32_t targetHostIndex) {
  if (!ValidateHostsInfo()) return nullptr;
  // Checked before the lookup by [], which would add an entry for an unknown source.
  if (sourceHostIndex > kLastChannel || targetHostIndex > kLastChannel) return nullptr;
  for (const Bridge& bridge : hostsinfos[sourceHostIndex].bridges)
    if (bridge.target_host_index == targetHostIndex) return &bridge;
  return nullptr;
}

void TravexDeviceConfiguration::LogBridges(const char* title) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", title);
  for (std::uint32_t i = 0; i <= kLastChannel; ++i)
    for (const Bridge& bridge : hostsinfos[i].bridges)
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "    bridge ch[%d]: %s to %d", static_cast<int>(i), bridge.edge.c_str(),
                   static_cast<int>(bridge.target_host_index));
}

// Returns whether invalid bridges were removed or the matrix changed the record, and only then
// moves the change time to nowMs.
bool TravexDeviceConfiguration::UpdateBridges(std::uint32_t hostIndex, std::int64_t nowMs) {
  LogBridges("bridges before update: ");
  if (!ValidateHostsInfo()) return false;
  // Bridges without an edge go first, because the next step counts a host's bridges and compares
  // their edges; a void one would distort both.
  CleanUpBridges(hostIndex);
  bool removed = RemoveInvalidBridges();
  // Kept as a separate statement so that the matrix runs on the cleaned record even when bridges
  // were already removed; folding it into the || below would skip it.
  bool arranged = TravexMatrix().UpdateConfiguration(*this);
  if (removed || arranged)
    updated = nowMs;
  else
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- no bridges added or modified.");
  LogBridges("bridges after update: ");
  return removed || arranged;
}

}  // namespace corvane::travex
