#pragma once
// The shared cross-computer configuration of one mouse: global settings, change times,
// the device, the host channel it is on and one entry per host channel. Every computer
// of the mouse keeps a copy; the copies travel as JSON and are merged entry by entry by
// revision. A usable configuration holds exactly three entries, keyed 0, 1 and 2.
//
// Walking indexes 0..n-1 takes the entry for each key and creates a default one for a
// key that is absent (in whichever record is walked).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/HostInfo.h"
#include "CrossPlatform/travex/src/TravexGlobalSettings.h"

namespace corvane::travex {

class TravexDeviceConfiguration {
 public:
  TravexDeviceConfiguration() = default;

  // Never fails: text that is no JSON object gives a new record (and an ERROR line).
  static TravexDeviceConfiguration Parse(const std::string& text);
  std::string Serialize() const;

  // Hosts, keyboards and monitors.
  bool ValidateHostsInfo() const;
  // The updates and the merge stamp a change with `nowMs` (TravexClock.h); this computer's
  // entry takes its system and displays from `systemInfo`.
  bool UpdateHostInfos(std::string busType, std::int32_t numberOfHosts, std::uint32_t currentHostIndex,
                       const std::string& hostId, const std::string& hostName, ISystemInfo& systemInfo,
                       std::int64_t nowMs);
  bool CleanupMultipleInstancesInHostInfos(std::uint32_t currentHostIndex, std::int32_t numberOfHosts,
                                           const std::string& hostId);
  bool UpdateMonitorInfo(std::uint32_t currentHostIndex, ISystemInfo& systemInfo, std::int64_t nowMs);
  void setCurrentHost(std::uint32_t hostIndex);
  std::uint32_t HostIndexFromName(const std::string& name) const;
  std::uint32_t HostIndexFromID(const std::string& hostId) const;
  std::string HostIdFromIndex(std::uint32_t hostIndex) const;
  std::string HostNameFromIndex(std::uint32_t hostIndex) const;
  bool AddKeyboard(std::uint32_t hostIndex, const DeviceInfo& keyboard, std::int32_t keyboardHostIndex);
  bool RemoveKeyboard(std::uint32_t hostIndex, const DeviceInfo& keyboard);
  std::int32_t NumberOfPairedHosts();
  std::int32_t NumberOfPairedConfiguredHosts();

  // Merge and bridge rules.
  bool NeedConfigMerge(TravexDeviceConfiguration& other);
  bool MergeWith(TravexDeviceConfiguration& other, std::uint32_t senderHostIndex, std::uint32_t currentHostIndex,
                 ISystemInfo& systemInfo, std::int64_t nowMs);
  bool IsBehindConfiguration(const TravexDeviceConfiguration& that) const;
  void CleanUpBridges(std::uint32_t hostIndex);
  bool RemoveInvalidBridges();
  bool BridgeWouldCreateLoop(const Bridge& bridge, std::uint32_t sourceHostIndex);
  std::vector<std::uint32_t> IncomingBridgesOriginatingIndexes(std::uint32_t targetHostIndex) const;
  // The stored bridge (in the source's set) or nullptr.
  const Bridge* FindBridge(std::uint32_t sourceHostIndex, std::uint32_t targetHostIndex);
  bool UpdateBridges(std::uint32_t hostIndex, std::int64_t nowMs);

  TravexGlobalSettings global_settings;
  std::int64_t updated = 0;
  std::int64_t created = 0;
  std::string version = "1.0";
  DeviceInfo device;
  std::uint32_t current_host = NO_CURRENT_HOST;
  std::map<std::uint32_t, HostInfo> hostsinfos;

 private:
  // The validation ERROR line for a record of `count` entries.
  static void LogInvalidHostCount(size_t count);
  void LogBridges(const char* title);
};

}  // namespace corvane::travex
