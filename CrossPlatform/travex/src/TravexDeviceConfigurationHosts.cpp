// The host entries of a configuration kept true to the computers: this computer's own
// entry refreshed, stale copies of it cleared, its displays followed, keyboards added and
// removed, entries looked up and counted.

#include <strings.h>

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

// Refreshes this computer's entry among the three hosts, clears stale duplicates of it, follows
// its displays, edits its keyboard lists and answers lookups. The refreshes and keyboard edits
// first demand exactly three entries through ValidateHostsInfo, then change an entry and raise its
// revision by one, the number by which another computer's copy is later judged newer or older.
// Some methods reach an entry by map key and others by its host_index field, so the two must
// agree. Host refreshes also stamp the shared time of update; keyboard edits leave it alone.
constexpr size_t kHostCount = 3;
// UpdateHostInfos writes this to all four edges of this computer's entry, so a refresh that is
// stored replaces whatever thresholds the entry held.
constexpr std::uint32_t kOwnEdgeThreshold = 5;

// The system's name for the service's system type.
const char* OsTypeName(int type) {
  // The type is itself the index, with slot 0 as the fallback. The range test keeps it inside the
  // six names: 2 gives "Mac OS", while 0, -1 and 6 give "Unknown".
  static constexpr const char* kNames[] = {"Unknown", "Windows", "Mac OS", "iOS", "Android", "Linux"};
  return type >= 1 && type <= 5 ? kNames[type] : kNames[0];
}

}  // namespace

// Takes the count as an argument because MergeWith and IsBehindConfiguration report another
// configuration's map through it as well as our own.
void TravexDeviceConfiguration::LogInvalidHostCount(size_t count) {
  if (count == 0)
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] -- Hosts map is currently empty. We probably haven't been able to read the number of hosts "
                 "from the device yet.");
  else
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- Incorrect travex hosts map size. Expected: %d Actual: %d",
                 static_cast<int>(kHostCount), static_cast<int>(count));
}

// The size must match exactly, so two entries fail just as four do. Only the number is checked,
// not which keys are present.
bool TravexDeviceConfiguration::ValidateHostsInfo() const {
  if (hostsinfos.size() == kHostCount) return true;
  LogInvalidHostCount(hostsinfos.size());
  return false;
}

// Returns true when this computer's entry changed or a stale copy of it was cleared, and stamps
// the time of update only then. An index at or above numberOfHosts matches no pass of the loop, so
// nothing is refreshed.
bool TravexDeviceConfiguration::UpdateHostInfos(std::string busType, std::int32_t numberOfHosts,
                                                std::uint32_t currentHostIndex, const std::string& hostId,
                                                const std::string& hostName, ISystemInfo& systemInfo,
                                                std::int64_t nowMs) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] - TravexDeviceConfiguration::UpdateHostInfos - for host: %d (%s)",
               static_cast<int>(currentHostIndex), hostName.c_str());
  if (!ValidateHostsInfo()) return false;
  // A negative count must not reach the loop, where the cast would make -1 a bound of 4294967295.
  // Zero passes and simply refreshes nothing.
  if (numberOfHosts < 0 || currentHostIndex == NO_CURRENT_HOST) return false;
  bool changed = false;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(numberOfHosts); ++i) {
    // Indexing the map adds an entry for a missing key, so numberOfHosts has to stay within the
    // keys stored. An extra entry would make ValidateHostsInfo refuse the map from then on.
    HostInfo& stored = hostsinfos[i];
    if (i != currentHostIndex) continue;
    // The edits go to a copy so that the stored entry remains as the thing to compare with below.
    HostInfo copy = stored;
    // Status 1 is what the counting methods take as paired. An entry with any other status than 0
    // keeps both its status and its configured flag.
    if (copy.status == 0) {
      copy.status = 1;
      copy.configured = true;
    }
    copy.bus_type = busType;
    copy.host_id = hostId;
    // A name already in the entry wins over the one passed in, unlike the id, bus type and system
    // version, which are overwritten.
    if (copy.host_name.empty()) copy.host_name = hostName;
    copy.os_type = OsTypeName(systemInfo.OSType());
    Version os = systemInfo.OSVersion();
    copy.os_major_version = std::to_string(os.Major());
    copy.os_minor_version = std::to_string(os.Minor());
    copy.os_patch_version = std::to_string(os.Patch());
    copy.left_edge_threshold = copy.right_edge_threshold = kOwnEdgeThreshold;
    copy.top_edge_threshold = copy.bottom_edge_threshold = kOwnEdgeThreshold;
    copy.UpdateMonitors(systemInfo);
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- there are %d monitors", static_cast<int>(copy.monitors.size()));
    // The revision rises only for a real difference. At revision 4, an unchanged refresh leaves 4;
    // a changed one stores 5, and a computer still holding 4 finds itself behind.
    if (!copy.Equals(stored)) {
      copy.revision += 1;
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- host %d updated, revision = %d", static_cast<int>(i),
                   static_cast<int>(copy.revision));
      stored = copy;
      changed = true;
    }
  }
  // Runs after the entry is stored, because it clears a copy only if our own entry carries hostId,
  // which the refresh may just have written. It also runs when the refresh changed nothing.
  bool cleared = CleanupMultipleInstancesInHostInfos(currentHostIndex, numberOfHosts, hostId);
  if (changed || cleared) updated = nowMs;
  return changed || cleared;
}

// A stale copy is an entry under another index with our host id. With current index 2 and the same
// id at 0 and 2, entry 0 is blanked and 2 stays. It returns after the first entry cleared, so one
// call clears at most one.
bool TravexDeviceConfiguration::CleanupMultipleInstancesInHostInfos(std::uint32_t currentHostIndex,
                                                                    std::int32_t numberOfHosts,
                                                                    const std::string& hostId) {
  if (numberOfHosts <= 0) return false;
  const auto count = static_cast<std::uint32_t>(numberOfHosts);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i == currentHostIndex || hostsinfos[i].host_id != hostId) continue;
    // Proof that the id also stands in our own entry, without which clearing the other one could
    // remove its last holder.
    bool ownEntryFound = false;
    for (std::uint32_t j = 0; j < count && !ownEntryFound; ++j) {
      const HostInfo& candidate = hostsinfos[j];
      ownEntryFound = candidate.host_index == currentHostIndex && candidate.host_id == hostId;
    }
    if (!ownEntryFound) continue;
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] -- entry for host index %d is for another instance of same device on same host.",
                 static_cast<int>(i));
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] -- clearing it out.");
    HostInfo cleared;
    // A blank entry needs its index set again, since the lookups and UpdateMonitorInfo search by
    // this field and not by the map key.
    cleared.host_index = i;
    hostsinfos[i] = cleared;
    return true;
  }
  return false;
}

bool TravexDeviceConfiguration::UpdateMonitorInfo(std::uint32_t currentHostIndex, ISystemInfo& systemInfo,
                                                  std::int64_t nowMs) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] -- UpdateMonitorInfo currentHostIndex is %d",
               static_cast<int>(currentHostIndex));
  if (!ValidateHostsInfo()) return false;
  if (currentHostIndex == NO_CURRENT_HOST) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo,
                 "[Travex] -- UpdateMonitorInfo skipping due to currentHostIndex == NO_CURRENT_HOST");
    return false;
  }
  for (auto& [key, host] : hostsinfos) {
    if (host.host_index != currentHostIndex) continue;
    host.UpdateMonitors(systemInfo);
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- there are %d monitors", static_cast<int>(host.monitors.size()));
    host.revision += 1;
    updated = nowMs;
  }
  return false;
}

// The index is stored as given, with no range check, and neither a revision nor the time of update
// moves.
void TravexDeviceConfiguration::setCurrentHost(std::uint32_t hostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[TravexDeviceConfiguration] setCurrentHost - setting current host to: %d",
               static_cast<int>(hostIndex));
  current_host = hostIndex;
}

// Upper and lower case are treated alike, so "Studio" finds "STUDIO". The sizes are compared first
// because strcasecmp stops at a NUL character. The first match in map order wins, and an empty
// name finds the first unnamed entry.
std::uint32_t TravexDeviceConfiguration::HostIndexFromName(const std::string& name) const {
  for (const auto& [key, host] : hostsinfos)
    if (host.host_name.size() == name.size() && strcasecmp(host.host_name.c_str(), name.c_str()) == 0)
      return host.host_index;
  return NO_CURRENT_HOST;
}

// The id must match exactly, case included. An empty id finds the first entry that has none, so
// callers should pass a real one.
std::uint32_t TravexDeviceConfiguration::HostIndexFromID(const std::string& hostId) const {
  for (const auto& [key, host] : hostsinfos)
    if (host.host_id == hostId) return host.host_index;
  return NO_CURRENT_HOST;
}

// An empty result can mean either that no entry has this index or that the entry has no id yet.
std::string TravexDeviceConfiguration::HostIdFromIndex(std::uint32_t hostIndex) const {
  for (const auto& [key, host] : hostsinfos)
    if (host.host_index == hostIndex) return host.host_id;
  return {};
}

std::string TravexDeviceConfiguration::HostNameFromIndex(std::uint32_t hostIndex) const {
  for (const auto& [key, host] : hostsinfos)
    if (host.host_index == hostIndex) return host.host_name;
  return {};
}

// False stands for an invalid map, an unknown index and a keyboard already listed alike; true
// means that a record was added and the revision raised.
bool TravexDeviceConfiguration::AddKeyboard(std::uint32_t hostIndex, const DeviceInfo& keyboard,
                                            std::int32_t keyboardHostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDeviceConfiguration::AddKeyboard (model ID = 0x%08x, unit iD = 0x%08x) with host "
               "index: %d",
               keyboard.deviceId, keyboard.unitId, keyboardHostIndex);
  if (!ValidateHostsInfo()) return false;
  KeyboardInfo record(keyboard.deviceId, keyboard.unitId, keyboardHostIndex);
  // An index without an entry adds none: a fourth entry would make the record unusable.
  auto found = hostsinfos.find(hostIndex);
  if (found == hostsinfos.end()) return false;
  HostInfo& host = found->second;
  for (const KeyboardInfo& listed : host.keyboards_device_info) {
    if (listed.Equals(record)) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- already added.");
      return false;
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- adding it.");
  host.keyboards_device_info.push_back(record);
  host.revision += 1;
  return true;
}

// Matches on device and unit id only, so the host index given to AddKeyboard plays no part in
// finding the record.
bool TravexDeviceConfiguration::RemoveKeyboard(std::uint32_t hostIndex, const DeviceInfo& keyboard) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDeviceConfiguration::RemoveKeyboard (model ID = 0x%08x, unit iD = 0x%08x)",
               keyboard.deviceId, keyboard.unitId);
  if (!ValidateHostsInfo()) return false;
  auto found = hostsinfos.find(hostIndex);
  if (found == hostsinfos.end()) return false;
  HostInfo& host = found->second;
  auto& list = host.keyboards_device_info;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->device_id == keyboard.deviceId && it->unit_id == keyboard.unitId) {
      // Erasing invalidates the iterator, so the loop must end here. One call removes one record.
      list.erase(it);
      host.revision += 1;
      return true;
    }
  }
  return false;
}

std::int32_t TravexDeviceConfiguration::NumberOfPairedHosts() {
  std::int32_t count = 0;
  // Taken once before the loop, because indexing the map could add an entry and move the bound.
  // The keys are expected to run from 0 without gaps.
  const auto entries = static_cast<std::uint32_t>(hostsinfos.size());
  for (std::uint32_t i = 0; i < entries; ++i)
    if (hostsinfos[i].status == 1) ++count;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDeviceConfiguration::NumberOfPairedHosts() returns: %d", count);
  return count;
}

// Counts a subset of NumberOfPairedHosts: with statuses 1, 1, 0 and only the first entry
// configured, that method returns 2 and this one 1.
std::int32_t TravexDeviceConfiguration::NumberOfPairedConfiguredHosts() {
  std::int32_t count = 0;
  const auto entries = static_cast<std::uint32_t>(hostsinfos.size());
  for (std::uint32_t i = 0; i < entries; ++i)
    if (hostsinfos[i].status == 1 && hostsinfos[i].configured) ++count;
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexDeviceConfiguration::NumberOfPairedConfiguredHosts() returns: %d", count);
  return count;
}

}  // namespace corvane::travex
