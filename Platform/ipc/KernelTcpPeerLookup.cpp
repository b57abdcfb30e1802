#include "Platform/ipc/KernelTcpPeerLookup.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Platform/hid/UniqueFd.h"

namespace ipc {

namespace {

// The column of /proc/net/tcp that holds the owner, counting from 0 ("sl").
constexpr int kUidColumn = 7;

// An address and port as /proc/net/tcp writes them: the address's four bytes read as one
// number of this machine, and the port, both in upper-case hexadecimal.
std::string procTableText(const std::array<std::uint8_t, 4>& address, std::uint16_t port) {
  std::uint32_t raw = 0;
  std::memcpy(&raw, address.data(), sizeof raw);
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", raw, port);
  return text;
}

}  // namespace

std::string TcpConnection::ToString() const {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u -> %u.%u.%u.%u:%u", localAddress[0], localAddress[1],
                localAddress[2], localAddress[3], localPort, remoteAddress[0], remoteAddress[1], remoteAddress[2],
                remoteAddress[3], remotePort);
  return text;
}

std::optional<uid_t> KernelTcpPeerLookup::PeerUid(const TcpConnection& ours) {
  const TcpConnection peer = ours.Reversed();
  if (const auto owner = SocketOwnerByNetlink(peer)) return owner;
  return SocketOwnerByProcTable(peer);
}

std::optional<uid_t> KernelTcpPeerLookup::SocketOwnerByNetlink(const TcpConnection& socket) {
  const hid::UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (fd.get() < 0) return std::nullopt;
  // The kernel answers at once; the bound only keeps a broken kernel from blocking us.
  const timeval bound{1, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);

  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = 1;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = htons(socket.localPort);
  message.request.id.idiag_dport = htons(socket.remotePort);
  std::memcpy(message.request.id.idiag_src, socket.localAddress.data(), 4);
  std::memcpy(message.request.id.idiag_dst, socket.remoteAddress.data(), 4);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
      static_cast<ssize_t>(sizeof message))
    return std::nullopt;

  alignas(nlmsghdr) char buffer[8192];
  const ssize_t received = ::recv(fd.get(), buffer, sizeof buffer, 0);
  if (received <= 0) return std::nullopt;
  int remaining = static_cast<int>(received);
  // The kernel's macros compare the unsigned message length with the signed remainder,
  // which stays signed so that a last message padded past the end leaves it negative.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
  for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
       header = NLMSG_NEXT(header, remaining)) {
#pragma GCC diagnostic pop
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;  // NLMSG_ERROR: no such socket
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return std::nullopt;
    const auto* answer = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    // Only the socket asked about counts.
    if (answer->id.idiag_sport != htons(socket.localPort) || answer->id.idiag_dport != htons(socket.remotePort) ||
        std::memcmp(answer->id.idiag_src, socket.localAddress.data(), 4) != 0 ||
        std::memcmp(answer->id.idiag_dst, socket.remoteAddress.data(), 4) != 0)
      continue;
    return static_cast<uid_t>(answer->idiag_uid);
  }
  return std::nullopt;
}

std::optional<uid_t> KernelTcpPeerLookup::SocketOwnerByProcTable(const TcpConnection& socket) const {
  std::ifstream table(procNetTcp_);
  if (!table) return std::nullopt;
  const std::string local = procTableText(socket.localAddress, socket.localPort);
  const std::string remote = procTableText(socket.remoteAddress, socket.remotePort);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream columns(line);
    std::string column[kUidColumn + 1];
    for (std::string& value : column) columns >> value;
    if (!columns || column[1] != local || column[2] != remote) continue;
    char* end = nullptr;
    const unsigned long uid = std::strtoul(column[kUidColumn].c_str(), &end, 10);
    if (end == column[kUidColumn].c_str() || *end != '\0') return std::nullopt;
    return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

}  // namespace ipc
