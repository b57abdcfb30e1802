#pragma once
// Asks the kernel who owns a TCP socket: a sock_diag netlink request for exactly that
// socket (inet_diag, its idiag_uid); where netlink is not available, the socket's line in
// /proc/net/tcp (its uid column).

#include <string>

#include "Platform/ipc/TcpPeerLookup.h"

namespace ipc {

class KernelTcpPeerLookup final : public TcpPeerLookup {
 public:
  explicit KernelTcpPeerLookup(std::string procNetTcp = "/proc/net/tcp") : procNetTcp_(std::move(procNetTcp)) {}

  std::optional<uid_t> PeerUid(const TcpConnection& ours) override;

  // The two ways, apart for tests.
  static std::optional<uid_t> SocketOwnerByNetlink(const TcpConnection& socket);
  std::optional<uid_t> SocketOwnerByProcTable(const TcpConnection& socket) const;

 private:
  std::string procNetTcp_;
};

}  // namespace ipc
