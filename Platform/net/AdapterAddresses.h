#pragma once
// One network adapter as its add, change and delete events name it: its name and the
// IPv4 addresses it holds.

#include <string>
#include <vector>

#include "Platform/net/SocketAddress.h"

namespace net {

struct AdapterAddresses {
  std::string name;
  std::vector<SocketAddress> addresses;

  bool Holds(const SocketAddress& address) const {
    for (const auto& own : addresses) {
      if (own.SameAddress(address)) return true;
    }
    return false;
  }
};

}  // namespace net
