/*
 * Opens a listening socket, watches it on the run loop and passes each accepted descriptor to a
 * callback. Core owns both the listening descriptor and the callback, and the listener holds the
 * one lasting reference to it. The loop's handler locks its weak reference for the length of a
 * call, so Core lasts until a running accept loop returns even if the listener goes meanwhile.
 */
#include "Platform/net/TcpListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/net/Exception.h"

namespace net {
namespace {

int ListeningSocket(const SocketAddress& local) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) throw Exception::FromErrno(NET_HERE, errno, "socket");
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    // close may overwrite errno, so the cause is kept first.
    int error = errno;
    ::close(fd);
    throw Exception::FromErrno(NET_HERE, error, "listen on " + local.ToString());
  }
  return fd;
}

}  // namespace

// The listening socket; the loop's callback reaches it through a weak reference.
struct TcpListener::Core {
  Core(int fd, std::function<void(int fd)> accepted) : fd(fd), accepted(std::move(accepted)) {}
  ~Core() { ::close(fd); }

  void OnAcceptable() {
    // Drains the backlog, since one wake-up may stand for several waiting connections.
    for (;;) {
      int connection = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection < 0) return;  // EAGAIN, or a connection that went before it was taken
      accepted(connection);
    }
  }

  const int fd;
  std::function<void(int fd)> accepted;
};

TcpListener::TcpListener(runloop::RunLoop& loop, const SocketAddress& local, std::function<void(int fd)> accepted)
    : core_(std::make_shared<Core>(ListeningSocket(local), std::move(accepted))) {
  source_ = loop.addFd(core_->fd, runloop::kReadable, [weak = std::weak_ptr<Core>(core_)](unsigned) {
    if (auto core = weak.lock()) core->OnAcceptable();
  });
}

TcpListener::~TcpListener() { source_->cancel(); }

SocketAddress TcpListener::GetLocalAddress() const { return SocketAddress::LocalOf(core_->fd); }

}  // namespace net
