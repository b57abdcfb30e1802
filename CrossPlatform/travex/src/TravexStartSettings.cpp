/*
 * Reads the user's defaults into the settings the peer layer starts with, falling back to the
 * struct's initial values. A store address goes through one check, IsHttpsUrl, and without an
 * accepted address Read turns the store's discovery off, whatever its switch says.
 */
#include "CrossPlatform/travex/src/TravexStartSettings.h"

#include <cctype>
#include <string_view>

#include "Platform/defaults/UserDefaults.h"

namespace corvane::travex {
namespace {

std::uint16_t Port(const defaults::UserDefaults& userDefaults, const char* key, std::uint16_t builtIn) {
  // Masking comes before the test for 0: 70000 becomes 4464, while 65536 becomes 0 and so gives
  // the built-in port.
  const auto stored = static_cast<std::uint16_t>(userDefaults.integerForKey(key, 0) & 0xFFFF);
  return stored == 0 ? builtIn : stored;
}

// "https://" (any case), then a host of letters, digits, '.', '-', '_' or a bracketed
// address, an optional port and path; nothing blank or a control character anywhere.
bool IsHttpsUrl(const std::string& text) {
  constexpr std::string_view kScheme = "https://";
  // The length check also makes the indexing in the scheme comparison valid.
  if (text.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F) return false;
  const std::string rest = text.substr(kScheme.size());
  // The authority ends at the first slash, question mark or hash, or at the end of the text if
  // there is none.
  const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  // An '@' is refused, so an address with a user name in front of the host does not pass.
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  if (host.front() == '[') {
    // A bracketed address contains colons itself, so the port is looked for only after the
    // bracket: "[::1]:8080" leaves ":8080". A close at 1 means empty brackets.
    const auto close = host.find(']');
    if (close == std::string::npos || close == 1) return false;
    host = host.substr(close + 1);
    return host.empty() || (host.front() == ':' && host.size() > 1 &&
                            host.find_first_not_of("0123456789", 1) == std::string::npos);
  }
  // The split is at the first colon, so "a:1:2" yields the port "1:2", which fails the digit test.
  const auto colon = host.find(':');
  if (colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    host = host.substr(0, colon);
  }
  return !host.empty() &&
         host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") == std::string::npos;
}

}  // namespace

TravexStartSettings TravexStartSettings::Read(const defaults::UserDefaults& userDefaults) {
  TravexStartSettings settings;
  settings.connectionPort = Port(userDefaults, kConnectionPortKey, settings.connectionPort);
  settings.nodeStorePort = Port(userDefaults, kNodeStorePortKey, settings.nodeStorePort);
  // Without the key the initial value stays. Here any number but 0 means on, whereas the store's
  // switch below takes 1 alone, so a 2 leaves it off.
  if (userDefaults.contains(kBroadcastDiscoveryKey))
    settings.discoveries[0] = userDefaults.integerForKey(kBroadcastDiscoveryKey, 0) != 0;
  if (userDefaults.contains(kNodeStoreDiscoveryKey))
    settings.discoveries[1] = userDefaults.integerForKey(kNodeStoreDiscoveryKey, 0) == 1;
  settings.nodeStoreUrl = NodeStoreUrl(userDefaults);
  if (settings.nodeStoreUrl.empty()) settings.discoveries[1] = false;
  return settings;
}

std::string TravexStartSettings::NodeStoreUrl(const defaults::UserDefaults& userDefaults) {
  std::string url = userDefaults.stringForKey(kNodeStoreUrlKey).value_or("");
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return IsHttpsUrl(url) ? url : std::string();
}

bool TravexStartSettings::CloudDiscoveryAllowed(const defaults::UserDefaults& userDefaults) {
  // Looser than the test in Read: a stored 2 leaves the store off at the start but still allows it
  // to be switched on later.
  return !userDefaults.contains(kNodeStoreDiscoveryKey) || userDefaults.integerForKey(kNodeStoreDiscoveryKey, 1) != 0;
}

}  // namespace corvane::travex
