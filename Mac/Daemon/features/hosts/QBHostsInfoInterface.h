#pragma once
// The agent's view of one multi-host device's host slots (the hosts-information feature):
// the numeric answers turned into dictionaries and texts for the settings (host count,
// current host, each host's name, pairing, bus and operating system), names and versions
// written in the feature's 14-byte chunks, hosts moved and deleted.
//
// Every call is a waiting feature request on the caller's (main) thread. A failed request
// gives none or false; nothing is retried.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature1815HostsInfos.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/plist/Value.h"

// A computer's system as a host slot stores it: its operating-system type (3: Linux) and
// its version ("6.1").
struct HostSystem {
  unsigned type = 0;
  std::string version;
};

class QBHostsInfoInterface {
 public:
  // Null for an empty feature reference. The systems' names are the texts of `texts` (an
  // empty lookup: std::invalid_argument).
  static std::unique_ptr<QBHostsInfoInterface> initWithFeatureObject(
      std::shared_ptr<vurov::IFeature1815HostsInfos> feature, device_strings::Lookup texts);

  // {"HostCount", "CurrentHostIndex"}.
  std::optional<plist::Dictionary> featureInfo() const;
  // {"HostIsPaired", "BusType", "PageCount", "NameLength", "MaxNameLength", "OSName",
  // "OSKind", "OSVersion"}; with `thisComputer`, its system stands in for what the slot
  // stores. None when the device answers for another host.
  std::optional<plist::Dictionary> infoForHostAtIndexShouldForceCurrentHost(
      short host, const std::optional<HostSystem>& thisComputer) const;
  // None for an empty name, a failed read or bytes that are not UTF-8.
  std::optional<std::string> getNameForHostAtIndex(short host) const;
  // Cut to the slot's maximum, at a whole character; an empty name writes nothing. False
  // when the slot cannot be described or a chunk is refused (chunks written stay).
  bool setNameForHostAtIndex(const std::string& name, short host) const;
  // Type 0 and none on failure; empty text when major and minor are both 0.
  std::optional<std::string> getOSVersionAndTypeForHostAtIndex(unsigned* type, short host) const;
  bool setOSVersionAndTypeForHostAtIndex(const std::string& version, int type, short host) const;
  bool moveHostFromIndexToIndex(short from, short to) const;
  bool deleteHostAtIndex(short host) const;
  // The page's first 16 bytes.
  std::optional<plist::Data> dataForDescriptorAtHostIndexPageIndex(short host, short page) const;
  // One dictionary per host (the host information plus "Name" and "IsCurrentHost"), the
  // current host described by `thisComputer`; none without feature information or hosts.
  std::optional<plist::Array> hostInformationSettings(const HostSystem& thisComputer) const;

  // The name of an operating-system type as `texts` translates it; empty for an unknown
  // type.
  static std::string OSNameStringForOSKind(unsigned kind, const device_strings::Lookup& texts);

  static constexpr std::size_t kNameChunk = 14;

 private:
  QBHostsInfoInterface(std::shared_ptr<vurov::IFeature1815HostsInfos> feature, device_strings::Lookup texts)
      : feature_(std::move(feature)), texts_(std::move(texts)) {}

  std::shared_ptr<vurov::IFeature1815HostsInfos> feature_;
  const device_strings::Lookup texts_;
};
