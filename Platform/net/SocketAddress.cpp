/*
 * Makes IPv4 addresses from text or from either end of a socket, and prints them. The port is kept
 * in network byte order, so it goes through htons on the way in and ntohs on the way out.
 */
#include "Platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>

#include "Platform/net/Exception.h"

namespace net {
namespace {

using NameCall = int (*)(int, sockaddr*, socklen_t*);

// Shared by LocalOf and PeerOf, which differ only in the system call and the name put in the
// error.
SocketAddress AddressOf(int fd, NameCall call, const char* callName) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (call(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw Exception::FromErrno(NET_HERE, errno, callName);
  }
  // The call can succeed for a socket of another family, so the family is checked before the bytes
  // are taken as IPv4.
  if (address.sin_family != AF_INET) NET_THROW("Socket %d is not an IPv4 socket.", fd);
  return SocketAddress(address);
}

}  // namespace

SocketAddress SocketAddress::FromText(const std::string& addressText, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // inet_pton returns 0 for malformed text, so only 1 counts as success; host names are refused.
  if (inet_pton(AF_INET, addressText.c_str(), &address.sin_addr) != 1) {
    NET_THROW("Invalid IPv4 address: %s.", addressText.c_str());
  }
  return SocketAddress(address);
}

SocketAddress SocketAddress::LocalOf(int fd) { return AddressOf(fd, &getsockname, "getsockname"); }
SocketAddress SocketAddress::PeerOf(int fd) { return AddressOf(fd, &getpeername, "getpeername"); }

std::string SocketAddress::GetAddressText() const {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address_.sin_addr, text, sizeof(text));
  return text;
}

SocketAddress SocketAddress::WithPort(uint16_t port) const {
  SocketAddress copy = *this;
  copy.address_.sin_port = htons(port);
  return copy;
}

std::string SocketAddress::ToString() const { return GetAddressText() + ":" + std::to_string(GetPort()); }

}  // namespace net
