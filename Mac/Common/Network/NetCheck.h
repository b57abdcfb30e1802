#pragma once
// Checks that a host answers one ICMP echo request in time, without privileges, through
// an ICMP datagram socket. Where the system forbids such sockets (the process's group is
// outside net.ipv4.ping_group_range) the answer is "unknown".

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace corv {

class NetCheck {
 public:
  static constexpr int kReachable = 0;
  static constexpr int kUnreachable = -1;
  static constexpr int kUnknown = 1;  // ICMP datagram sockets are not allowed here
  static constexpr std::size_t kEchoRequestSize = 48;

  // A new checker's checkHostTimeout.
  static int checkNetworkForHostTimeout(const std::string& host, int timeoutMs);

  // kReachable when some IPv4 address of the host answers; kUnreachable for an empty or
  // unresolvable name or when no address answers; kUnknown when no address could be
  // probed because the system forbids ICMP datagram sockets.
  int checkHostTimeout(const std::string& host, int timeoutMs);

  // 0 when the address answered; 1 when the socket cannot be made; otherwise the system
  // error number or -1.
  int pingAddressTimeout(const sockaddr_in& address, int timeoutMs);

  // The Internet checksum (RFC 1071) over 16-bit words in host order.
  static std::uint16_t in_cksum(const std::uint8_t* bytes, std::size_t length);
  // The echo identifier of a process: the low 16 bits of its id.
  static std::uint16_t identifierForPid(long pid) { return static_cast<std::uint16_t>(pid & 0xFFFF); }
  // The 48-byte echo request.
  static Bytes makeEchoRequest(std::uint16_t identifier, std::uint16_t sequence);
  // 0 when the datagram (with or without its IP header) holds at least 48 bytes of an
  // echo reply with the identifier; -1 otherwise.
  static int parseICMPResponse(const std::uint8_t* datagram, std::size_t length, std::uint16_t identifier);

 private:
  int createAndSendICMPPacketWithHostAddress(const sockaddr_in& address);
  int getICMPResponse();

  bool socketForbidden_ = false;  // the last pingAddressTimeout could not make its socket
  int targetSocket_ = -1;
  std::int32_t packetSequenceNumber_ = 0;
  std::uint16_t identifier_ = 0;
};

}  // namespace corv
