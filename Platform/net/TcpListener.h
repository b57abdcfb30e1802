#pragma once
// A listening IPv4 TCP socket on a run loop: every accepted connection is handed, as a
// descriptor the callee then owns, to the callback on the loop's thread.

#include <functional>
#include <memory>

#include "Platform/net/SocketAddress.h"
#include "Platform/runloop/RunLoop.h"

namespace net {

class TcpListener {
 public:
  // Binds to `local` (port 0: any) and listens; raises with errno on failure.
  TcpListener(runloop::RunLoop& loop, const SocketAddress& local, std::function<void(int fd)> accepted);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  SocketAddress GetLocalAddress() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  runloop::SourceRef source_;
};

}  // namespace net
