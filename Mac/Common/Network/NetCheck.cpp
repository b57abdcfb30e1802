#include "Mac/Common/Network/NetCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;

bool isForbidden(int error) { return error == EACCES || error == EPERM || error == EPROTONOSUPPORT; }

}  // namespace

int NetCheck::checkNetworkForHostTimeout(const std::string& host, int timeoutMs) {
  NetCheck checker;
  return checker.checkHostTimeout(host, timeoutMs);
}

int NetCheck::checkHostTimeout(const std::string& host, int timeoutMs) {
  if (host.empty()) return kUnreachable;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return kUnreachable;
  bool anyProbed = false;
  int result = kUnreachable;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto& address = *reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    int answer = pingAddressTimeout(address, timeoutMs);
    if (answer == 0) {
      result = kReachable;
      break;
    }
    if (!socketForbidden_) anyProbed = true;
  }
  freeaddrinfo(found);
  if (result != kReachable && !anyProbed) result = kUnknown;
  return result;
}

int NetCheck::pingAddressTimeout(const sockaddr_in& address, int timeoutMs) {
  socketForbidden_ = false;
  targetSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (targetSocket_ < 0) {
    int error = errno;
    socketForbidden_ = isForbidden(error);
    trace("NetCheck", isForbidden(error) ? 2 : 1, "Error creating socket: errno: %d\n", error);
    return 1;
  }
  int result;
  timeval timeout{};
  timeout.tv_sec = timeoutMs / 1000;
  timeout.tv_usec = (timeoutMs % 1000) * 1000;
  if (setsockopt(targetSocket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) < 0) {
    result = errno ? errno : -1;
  } else if ((result = createAndSendICMPPacketWithHostAddress(address)) == 0) {
    result = getICMPResponse();
  }
  ::close(targetSocket_);
  targetSocket_ = -1;
  return result;
}

Bytes NetCheck::makeEchoRequest(std::uint16_t identifier, std::uint16_t sequence) {
  Bytes packet(kEchoRequestSize, 0);
  packet[0] = kEchoRequest;
  packet[1] = 0;
  std::memcpy(&packet[4], &identifier, 2);
  std::memcpy(&packet[6], &sequence, 2);
  timeval now{};
  gettimeofday(&now, nullptr);
  std::int64_t seconds = now.tv_sec, micros = now.tv_usec;
  std::memcpy(&packet[32], &seconds, 8);
  std::memcpy(&packet[40], &micros, 8);
  std::uint16_t sum = in_cksum(packet.data(), packet.size());
  std::memcpy(&packet[2], &sum, 2);
  return packet;
}

int NetCheck::createAndSendICMPPacketWithHostAddress(const sockaddr_in& address) {
  // On Linux the kernel puts the socket's local "port" into the identifier field:
  // binding to the process's identifier keeps the request as written.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(identifierForPid(getpid()));
  if (::bind(targetSocket_, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    local.sin_port = 0;
    ::bind(targetSocket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  socklen_t length = sizeof local;
  if (getsockname(targetSocket_, reinterpret_cast<sockaddr*>(&local), &length) == 0)
    identifier_ = ntohs(local.sin_port);
  else
    identifier_ = identifierForPid(getpid());

  Bytes packet = makeEchoRequest(htons(identifier_), static_cast<std::uint16_t>(packetSequenceNumber_));
  ssize_t sent = ::sendto(targetSocket_, packet.data(), packet.size(), 0,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent == static_cast<ssize_t>(packet.size())) return 0;
  return errno ? errno : 1;
}

int NetCheck::parseICMPResponse(const std::uint8_t* datagram, std::size_t length, std::uint16_t identifier) {
  std::size_t offset = 0;
  // Raw-style datagrams carry the IP header (version 4 in the high nibble); Linux ICMP
  // datagram sockets deliver the ICMP message alone.
  if (length > 0 && (datagram[0] >> 4) == 4) offset = static_cast<std::size_t>(datagram[0] & 0x0F) * 4;
  if (length < offset || length - offset < kEchoRequestSize) return -1;
  const std::uint8_t* icmp = datagram + offset;
  if (icmp[0] != kEchoReply) return -1;
  std::uint16_t got;
  std::memcpy(&got, icmp + 4, 2);
  return ntohs(got) == identifier ? 0 : -1;
}

int NetCheck::getICMPResponse() {
  std::uint8_t buffer[2048];
  ssize_t received;
  do {
    received = ::recv(targetSocket_, buffer, sizeof buffer, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return errno ? errno : -1;
  return parseICMPResponse(buffer, static_cast<std::size_t>(received), identifier_);
}

std::uint16_t NetCheck::in_cksum(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < length; i += 2) {
    std::uint16_t word;
    std::memcpy(&word, bytes + i, 2);
    sum += word;
  }
  if (i < length) sum += bytes[i];
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace corv
