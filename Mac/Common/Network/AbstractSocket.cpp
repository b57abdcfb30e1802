#include "Mac/Common/Network/AbstractSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Mac/Common/Network/Socket.h"

namespace corv {
namespace {

[[noreturn]] void raise(const char* name) { throw SocketException(name, name); }

[[noreturn]] void raiseWithErrno(const char* name, int error) {
  throw SocketException(name, std::string(name) + ": " + std::strerror(error));
}

}  // namespace

AbstractSocket::AbstractSocket() {
  socketfd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketfd_ < 0) raiseWithErrno("Socket: Can't create socket", errno);
  readBuffer_.resize(kDefaultReadBufferSize);
}

AbstractSocket::AbstractSocket(int fd, const sockaddr_in& remoteAddress)
    : connected_(true),
      readBuffer_(kDefaultReadBufferSize),
      remoteHostName_(dottedIPFromAddress(remoteAddress.sin_addr)),
      remotePort_(ntohs(remoteAddress.sin_port)),
      socketfd_(fd) {}

AbstractSocket::~AbstractSocket() { close(); }

void AbstractSocket::checkDescriptor() const {
  if (socketfd_ < 0) raise("Socket: Bad socket descriptor");
}

void AbstractSocket::checkConnected() const {
  if (!connected_) raise("Socket: Not connected");
}

void AbstractSocket::connectToHostNamePort(const std::string& hostName, std::uint16_t port) {
  checkDescriptor();
  if (connected_) raise("Socket: Already connected");
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(hostName.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    throw SocketException("Socket: Host not found", std::string("Socket: Host not found: ") + gai_strerror(rc));
  }
  sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  address.sin_port = htons(port);
  int result;
  do {
    result = ::connect(socketfd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result < 0 && errno == EINTR);
  if (result < 0) raiseWithErrno("Socket: Connect failed", errno);
  remoteHostName_ = hostName;
  remotePort_ = port;
  connected_ = true;
}

void AbstractSocket::bindToPort(std::uint32_t address, std::uint16_t port) {
  checkDescriptor();
  int on = 1;
  if (setsockopt(socketfd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
    raiseWithErrno("Socket: Setsockopt failed", errno);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(address);
  local.sin_port = htons(port);
  if (::bind(socketfd_, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0)
    raiseWithErrno("Socket: Bind failed", errno);
}

void AbstractSocket::listenOnPort(std::uint16_t port) { listenOnPortMaxPendingConnections(port, 5); }

void AbstractSocket::listenOnPortMaxPendingConnections(std::uint16_t port, int backlog) {
  bindToPort(INADDR_ANY, port);
  if (::listen(socketfd_, backlog) < 0) raiseWithErrno("Socket: Listen failed", errno);
  listening_ = true;
}

int AbstractSocket::acceptPeer(sockaddr_in* peer) {
  checkDescriptor();
  if (connected_) raise("Socket: Already connected");
  if (!listening_) raise("Socket: Not listening");
  socklen_t length = sizeof *peer;
  int fd;
  do {
    fd = ::accept4(socketfd_, reinterpret_cast<sockaddr*>(peer), &length, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) raiseWithErrno("Socket: Accept failed", errno);
  return fd;
}

void AbstractSocket::acceptConnection() {
  sockaddr_in peer{};
  int fd = acceptPeer(&peer);
  ::close(socketfd_);
  socketfd_ = fd;
  listening_ = false;
  connected_ = true;
  remoteHostName_ = dottedIPFromAddress(peer.sin_addr);
  remotePort_ = ntohs(peer.sin_port);
}

std::size_t AbstractSocket::readData(Bytes* data) {
  checkDescriptor();
  checkConnected();
  if (!data) raise("Socket: Invalid buffer");
  ssize_t received;
  do {
    received = ::recv(socketfd_, readBuffer_.data(), readBuffer_.size(), 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    raiseWithErrno("Socket: Recv failed", errno);
  }
  if (received == 0) {
    close();
    return 0;
  }
  data->insert(data->end(), readBuffer_.begin(), readBuffer_.begin() + received);
  return static_cast<std::size_t>(received);
}

void AbstractSocket::writeData(const Bytes& data) {
  checkDescriptor();
  checkConnected();
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL: a closed peer gives EPIPE instead of the broken-pipe signal.
    ssize_t n = ::send(socketfd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseWithErrno("Socket: Send failed", errno);
    }
    sent += static_cast<std::size_t>(n);
  }
}

void AbstractSocket::writeString(std::string_view text) {
  if (text.empty()) return;
  writeData(Bytes(text.begin(), text.end()));
}

bool AbstractSocket::pollFor(short events) {
  checkDescriptor();
  checkConnected();
  pollfd p{socketfd_, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) raiseWithErrno("Socket: Select failed", errno);
  return rc > 0 && (p.revents & events);
}

bool AbstractSocket::isReadable() { return pollFor(POLLIN); }
bool AbstractSocket::isWritable() { return pollFor(POLLOUT); }

void AbstractSocket::setBlocking(bool blocking) {
  checkDescriptor();
  int flags = fcntl(socketfd_, F_GETFL);
  if (flags < 0) raiseWithErrno("Socket: Fcntl failed", errno);
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  if (fcntl(socketfd_, F_SETFL, flags) < 0) raiseWithErrno("Socket: Fcntl failed", errno);
}

void AbstractSocket::setReadBufferSize(std::uint32_t size) {
  try {
    readBuffer_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    raise("Socket: Malloc failed");
  }
}

void AbstractSocket::close() {
  if (socketfd_ >= 0) ::close(socketfd_);
  socketfd_ = -1;
  connected_ = false;
  listening_ = false;
  remoteHostName_.clear();
  remotePort_ = 0;
}

std::uint16_t AbstractSocket::localPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (socketfd_ < 0 || getsockname(socketfd_, reinterpret_cast<sockaddr*>(&local), &length) < 0) return 0;
  return ntohs(local.sin_port);
}

std::string AbstractSocket::dottedIPFromAddress(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

std::unique_ptr<Socket> Socket::acceptConnectionAndKeepListening() {
  sockaddr_in peer{};
  int fd = acceptPeer(&peer);
  return std::make_unique<Socket>(fd, peer);
}

}  // namespace corv
