#pragma once
// The addresses this host's peers were met at: where a tunnel came from that completed its
// handshake (proven by the device's keys and a live key exchange). A discovery datagram
// proves nothing of the kind (a captured one can be sent again from anywhere) and makes
// no address a member's. A connection from such an address is
// treated as the member's own: it is not the one given up for a newcomer, and its
// handshakes are not counted against the total that strangers may cost; it still holds no
// more waiting places than any address. Discovery datagrams from such an address wait in a
// share of the backlog of their own (DatagramBacklog).
//
// At most kMaxEntries are kept (KeptMemory), in a file of an array of the address texts,
// so that right after a restart the host's peers are still known where they were last
// met.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/KeptMemory.h"
#include "Platform/plist/Value.h"

namespace corvane::orsolo {

struct MemberAddressEntry {
  // The address text; nothing is kept with it.
  using Key = std::string;
  struct Value {
    bool operator==(const Value&) const = default;
  };

  static constexpr const char* kWhat = "member addresses";
  static constexpr size_t kMaxEntries = 64;
  static constexpr size_t kMaxFileSize = 65536;
  // Longer than any IPv4 or IPv6 address text.
  static constexpr size_t kMaxAddressLength = 64;
  // The file's name in the folder the application keeps the layer's state in.
  static constexpr const char* kFileName = "MemberAddresses.plist";

  static plist::Value Write(const Key& address, const Value&);
  // None for what is no address text.
  static std::optional<std::pair<Key, Value>> Read(const plist::Value& element);
};

using MemberAddresses = KeptMemory<MemberAddressEntry>;

}  // namespace corvane::orsolo
