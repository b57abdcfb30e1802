#pragma once
// An IPv4 socket address: the address and a port, with the numeric text of the address.

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace net {

class SocketAddress {
 public:
  SocketAddress() = default;
  explicit SocketAddress(const sockaddr_in& address) : address_(address) {}
  // Raises the kit's exception for a text that is no IPv4 address.
  static SocketAddress FromText(const std::string& addressText, uint16_t port);
  // The address a socket is bound to, or connected to; raises with errno on failure.
  static SocketAddress LocalOf(int fd);
  static SocketAddress PeerOf(int fd);

  std::string GetAddressText() const;
  uint16_t GetPort() const { return ntohs(address_.sin_port); }
  SocketAddress WithPort(uint16_t port) const;
  const sockaddr_in& Get() const { return address_; }
  // "address:port"
  std::string ToString() const;

  bool SameAddress(const SocketAddress& other) const { return address_.sin_addr.s_addr == other.address_.sin_addr.s_addr; }
  bool operator==(const SocketAddress& other) const {
    return SameAddress(other) && address_.sin_port == other.address_.sin_port;
  }

 private:
  sockaddr_in address_{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {}, .sin_zero = {}};
};

}  // namespace net
