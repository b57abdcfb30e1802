#include "Platform/net/UdpDatagrams.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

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
  UdpEndpoint(runloop::RunLoop& loop, uint16_t port, Datagrams::Receiver receiver)
      : state_(std::make_shared<State>(std::move(receiver))) {
    Socket socket;
    socket.Enable(SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR");
    socket.Enable(IPPROTO_IP, IP_PKTINFO, 1, "IP_PKTINFO");
    socket.Bind(SocketAddress().WithPort(port));
    fd_ = socket.Release();
    source_ = loop.addFd(fd_, runloop::kReadable, [state = state_, fd = fd_](unsigned) { Drain(*state, fd); });
  }
  ~UdpEndpoint() override {
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver = nullptr;
    }
    source_->cancel();
    ::close(fd_);
  }

  SocketAddress GetLocalAddress() const override { return SocketAddress::LocalOf(fd_); }

 private:
  struct State {
    explicit State(Datagrams::Receiver receiver) : receiver(std::move(receiver)) {}
    std::mutex mutex;
    Datagrams::Receiver receiver;
  };

  static void Drain(State& state, int fd) {
    uint16_t port = SocketAddress::LocalOf(fd).GetPort();
    for (;;) {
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
      ssize_t received = ::recvmsg(fd, &message, 0);
      if (received < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN: all read; an error of one datagram leaves the socket readable
      }
      Datagram datagram;
      datagram.bytes = Buffer::FromBytes({bytes, static_cast<size_t>(received)});
      datagram.from = SocketAddress(from);
      datagram.to = SocketAddress().WithPort(port);
      for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
          in_pktinfo info;
          std::memcpy(&info, CMSG_DATA(header), sizeof(info));
          sockaddr_in to{};
          to.sin_family = AF_INET;
          to.sin_addr = info.ipi_addr;
          to.sin_port = htons(port);
          datagram.to = SocketAddress(to);
        }
      }
      std::lock_guard lock(state.mutex);
      if (state.receiver) state.receiver(std::move(datagram));
    }
  }

  std::shared_ptr<State> state_;
  int fd_ = -1;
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
