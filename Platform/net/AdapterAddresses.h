#pragma once
// One network adapter as its add, change and delete events name it: its name and the
// IPv4 addresses it holds, each with the broadcast address of its network (0.0.0.0 where
// the adapter has none, as loopback).

#include <string>
#include <vector>

#include "Platform/net/SocketAddress.h"

namespace net {

struct AdapterAddresses {
  std::string name;
  std::vector<SocketAddress> addresses;
  // broadcastAddresses[i] belongs to addresses[i]; shorter when no broadcast is known.
  std::vector<SocketAddress> broadcastAddresses;

  bool Holds(const SocketAddress& address) const {
    for (const auto& own : addresses) {
      if (own.SameAddress(address)) return true;
    }
    return false;
  }
  // The broadcast address that goes with addresses[index], or empty.
  SocketAddress BroadcastOf(size_t index) const {
    return index < broadcastAddresses.size() ? broadcastAddresses[index] : SocketAddress();
  }
  bool operator==(const AdapterAddresses& other) const = default;
};

}  // namespace net
