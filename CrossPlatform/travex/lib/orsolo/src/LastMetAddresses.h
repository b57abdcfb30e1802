#pragma once
// Where each peer host was last met: the address its last promoted tunnel came from or went
// to (proven by the device's keys and a live key exchange). A discovery datagram proves
// nothing of where its sender is (a captured one can be sent again from anywhere): a ping
// that is no newer than one taken from its host before, which a host whose clock stepped
// back sends as well as a replayer does, may bring a connection only to this address.
// (This host's own addresses are another thing: NodeStoreClient::GetHostAddresses.)
//
// At most kMaxEntries hosts are kept (KeptMemory), in a file of an array of dictionaries
// with "hostId" (data) and "address" (string).

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/KeptMemory.h"
#include "Platform/plist/Value.h"

namespace corvane::orsolo {

struct LastMetAddressEntry {
  // The host id, and the address text it was last met at.
  using Key = std::string;
  using Value = std::string;

  static constexpr const char* kWhat = "peer host addresses";
  static constexpr size_t kMaxEntries = 64;
  static constexpr size_t kMaxFileSize = 65536;
  // Longer than any IPv4 or IPv6 address text.
  static constexpr size_t kMaxAddressLength = 64;
  // The file's name in the folder the application keeps the layer's state in.
  static constexpr const char* kFileName = "PeerHostAddresses.plist";

  static plist::Value Write(const Key& hostId, const Value& address);
  // None for what is no dictionary of a host id and an address text.
  static std::optional<std::pair<Key, Value>> Read(const plist::Value& element);
};

using LastMetAddresses = KeptMemory<LastMetAddressEntry>;

}  // namespace corvane::orsolo
