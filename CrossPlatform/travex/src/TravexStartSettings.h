#pragma once
// What the peer layer of this computer starts with, from the user's defaults: the
// connection port ("TravexConnectionPort", 59866) and the peer-address store's port
// ("NodeStorePort", 59868), of which only the low 16 bits count (0 gives the built-in
// port), and the two discovery switches: broadcast on unless "BroadcastDiscovery" is 0,
// the peer-address store on only when "NodeStoreDiscovery" is exactly 1 and the store's
// address is set.
//
// The store's address ("NodeStoreURL") has no built-in value: it is taken only as an
// https URL with a host ("https://host[:port][/path]", trailing slashes dropped); any other
// text counts as unset, and while it is unset the peer-address store stays off.

#include <array>
#include <cstdint>
#include <string>

namespace defaults {
class UserDefaults;
}

namespace corvane::travex {

struct TravexStartSettings {
  static constexpr const char* kConnectionPortKey = "TravexConnectionPort";
  static constexpr const char* kNodeStorePortKey = "NodeStorePort";
  static constexpr const char* kBroadcastDiscoveryKey = "BroadcastDiscovery";
  static constexpr const char* kNodeStoreDiscoveryKey = "NodeStoreDiscovery";
  static constexpr const char* kNodeStoreUrlKey = "NodeStoreURL";

  std::uint16_t connectionPort = 59866;
  std::uint16_t nodeStorePort = 59868;
  // Broadcast, peer-address store.
  std::array<bool, 2> discoveries{true, false};
  // The peer-address store's address; empty while unset.
  std::string nodeStoreUrl;

  static TravexStartSettings Read(const defaults::UserDefaults& userDefaults);
  // Whether EnableCloudDiscovery may switch the peer-address store on: not when
  // "NodeStoreDiscovery" is there and 0 (the store's address is asked apart).
  static bool CloudDiscoveryAllowed(const defaults::UserDefaults& userDefaults);
  // The store's address as set, or empty (unset, or not an https URL with a host).
  static std::string NodeStoreUrl(const defaults::UserDefaults& userDefaults);
};

}  // namespace corvane::travex
