#include "Platform/net/UdpDatagrams.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "Platform/net/Exception.h"

namespace net {
namespace {

// A socket closed when it goes out of scope.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP)) {
    if (fd_ < 0) throw Exception::FromErrno(NET_HERE, errno, "socket");
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void Enable(int level, int option, int value = 1, const char* name = "setsockopt") {
    if (::setsockopt(fd_, level, option, &value, sizeof(value)) != 0) throw Exception::FromErrno(NET_HERE, errno, name);
  }
  void Bind(const SocketAddress& local) {
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)) != 0) {
      throw Exception::FromErrno(NET_HERE, errno, "bind " + local.ToString());
    }
  }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

class UdpEndpoint final : public Datagrams::Endpoint {
 public:
  UdpEndpoint(runloop::RunLoop& loop, uint16_t port, Datagrams::Receiver receiver) {
    Socket socket;
    socket.Enable(SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR");
    socket.Enable(IPPROTO_IP, IP_PKTINFO, 1, "IP_PKTINFO");
    socket.Bind(SocketAddress().WithPort(port));
    local_ = SocketAddress::LocalOf(socket.Get());
    state_ = std::make_shared<State>(loop, socket.Release(), local_.GetPort(), std::move(receiver));
    source_ = loop.addFd(state_->fd, runloop::kReadable, [state = state_](unsigned) { Read(state, false); });
  }
  ~UdpEndpoint() override {
    {
      // A read the loop has still to run finds the socket gone.
      std::lock_guard lock(state_->mutex);
      state_->receiver = nullptr;
      ::close(state_->fd);
      state_->fd = -1;
    }
    source_->cancel();
  }

  SocketAddress GetLocalAddress() const override { return local_; }

 private:
  struct State {
    State(runloop::RunLoop& loop, int fd, uint16_t port, Datagrams::Receiver receiver)
        : loop(loop), fd(fd), port(port), receiver(std::move(receiver)) {}
    runloop::RunLoop& loop;
    std::mutex mutex;
    int fd;  // -1 once the endpoint is gone
    const uint16_t port;
    Datagrams::Receiver receiver;
    // Whether a read is posted to the loop's next turn (touched on the loop's thread).
    bool continuing = false;
  };

  // Reads at most kDatagramsPerTurn datagrams; when that many came, the rest are read on the
  // loop's next turn, behind whatever else is ready by then (a tunnel's socket, an alarm):
  // a flood of datagrams costs the loop one turn in every few, never all of them. The
  // loop's watch of the socket tells only of datagrams arriving, so the rest are never
  // left for the next one to bring. `continued`: the read posted for the next turn.
  static void Read(const std::shared_ptr<State>& state, bool continued) {
    std::lock_guard lock(state->mutex);
    if (continued) {
      state->continuing = false;
    } else if (state->continuing) {
      return;  // the next turn reads them
    }
    for (size_t count = 0; count < UdpDatagrams::kDatagramsPerTurn;) {
      if (state->fd < 0 || !state->receiver) return;
      std::optional<Datagram> datagram;
      if (!ReadOne(*state, datagram)) return;  // all read, or an error of one datagram
      if (!datagram) continue;                 // interrupted
      ++count;
      state->receiver(std::move(*datagram));
    }
    state->continuing = true;
    state->loop.perform([state] { Read(state, true); });
  }

  // False when nothing is left to read now (EAGAIN), or the socket failed for one datagram
  // (which leaves it readable); else the datagram, or none when the read was interrupted.
  static bool ReadOne(const State& state, std::optional<Datagram>& datagram) {
    uint8_t bytes[Datagrams::kReadSize];
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec data{bytes, sizeof(bytes)};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received = ::recvmsg(state.fd, &message, 0);
    if (received < 0) return errno == EINTR;
    datagram.emplace();
    datagram->bytes = Buffer::FromBytes({bytes, static_cast<size_t>(received)});
    datagram->from = SocketAddress(from);
    datagram->to = SocketAddress().WithPort(state.port);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(header), sizeof(info));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = info.ipi_addr;
        to.sin_port = htons(state.port);
        datagram->to = SocketAddress(to);
      }
    }
    return true;
  }

  SocketAddress local_;
  std::shared_ptr<State> state_;
  runloop::SourceRef source_;
};

}  // namespace

std::unique_ptr<Datagrams::Endpoint> UdpDatagrams::Listen(uint16_t port, Receiver receiver) {
  return std::make_unique<UdpEndpoint>(loop_, port, std::move(receiver));
}

void UdpDatagrams::Send(const SocketAddress& local, const SocketAddress& destination, std::span<const uint8_t> bytes) {
  Socket socket;
  socket.Enable(SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR");
  socket.Enable(SOL_SOCKET, SO_BROADCAST, 1, "SO_BROADCAST");
  socket.Enable(SOL_SOCKET, SO_SNDBUF, kSendBufferSize, "SO_SNDBUF");
  socket.Bind(local);
  ssize_t sent = ::sendto(socket.Get(), bytes.data(), bytes.size(), 0,
                          reinterpret_cast<const sockaddr*>(&destination.Get()), sizeof(sockaddr_in));
  if (sent < 0) throw Exception::FromErrno(NET_HERE, errno, "sendto " + destination.ToString());
  if (static_cast<size_t>(sent) != bytes.size()) NET_THROW("Sent %zd of %zu bytes to %s.", sent, bytes.size(),
                                                           destination.ToString().c_str());
}

}  // namespace net
