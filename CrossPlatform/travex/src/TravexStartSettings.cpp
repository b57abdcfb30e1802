#include "CrossPlatform/travex/src/TravexStartSettings.h"

#include "Platform/defaults/UserDefaults.h"

namespace corvane::travex {
namespace {

std::uint16_t Port(const defaults::UserDefaults& userDefaults, const char* key, std::uint16_t builtIn) {
  const auto stored = static_cast<std::uint16_t>(userDefaults.integerForKey(key, 0) & 0xFFFF);
  return stored == 0 ? builtIn : stored;
}

}  // namespace

TravexStartSettings TravexStartSettings::Read(const defaults::UserDefaults& userDefaults) {
  TravexStartSettings settings;
  settings.connectionPort = Port(userDefaults, kConnectionPortKey, settings.connectionPort);
  settings.nodeStorePort = Port(userDefaults, kNodeStorePortKey, settings.nodeStorePort);
  if (userDefaults.contains(kBroadcastDiscoveryKey))
    settings.discoveries[0] = userDefaults.integerForKey(kBroadcastDiscoveryKey, 0) != 0;
  if (userDefaults.contains(kNodeStoreDiscoveryKey))
    settings.discoveries[1] = userDefaults.integerForKey(kNodeStoreDiscoveryKey, 0) == 1;
  return settings;
}

bool TravexStartSettings::CloudDiscoveryAllowed(const defaults::UserDefaults& userDefaults) {
  return !userDefaults.contains(kNodeStoreDiscoveryKey) || userDefaults.integerForKey(kNodeStoreDiscoveryKey, 1) != 0;
}

}  // namespace corvane::travex
