#include "Platform/desktop/SwayIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace desktop {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 8;
// How long a request waits for its reply: a compositor answers at once unless it hangs.
constexpr int kReplyTimeoutMs = 5000;

void tell(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

std::unique_ptr<SwayIpc> SwayIpc::connect(std::string path, std::string* why) {
  if (path.empty()) {
    const char* env = std::getenv("SWAYSOCK");
    path = env ? env : "";
  }
  if (path.empty()) {
    tell(why, "SWAYSOCK is not set");
    return nullptr;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    tell(why, "the socket path is too long: " + path);
    return nullptr;
  }
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    tell(why, "no socket at " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  if (!S_ISSOCK(status.st_mode)) {
    tell(why, path + " is not a socket");
    return nullptr;
  }
  if (status.st_uid != ::geteuid()) {
    tell(why, path + " belongs to another user (uid " + std::to_string(status.st_uid) + ")");
    return nullptr;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    tell(why, std::string("no socket: ") + std::strerror(errno));
    return nullptr;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    tell(why, "the compositor does not accept on " + path + ": " + std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  // The peer must be the user's too (the socket's owner was checked before connecting, but
  // the file could have been replaced since).
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
    tell(why, "the compositor on " + path + " runs as another user");
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SwayIpc>(new SwayIpc(fd));
}

SwayIpc::~SwayIpc() {
  if (fd_ >= 0) ::close(fd_);
}

bool SwayIpc::send(std::uint32_t type, std::string_view payload) {
  if (broken_) return false;
  std::string message(kMagic, sizeof kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), 4);
  message.append(reinterpret_cast<const char*>(&type), 4);
  message.append(payload);
  std::size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = ::send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken_ = true;
      return false;
    }
    sent += std::size_t(n);
  }
  return true;
}

bool SwayIpc::readExactly(char* into, std::size_t size, int timeoutMs) {
  std::size_t got = 0;
  while (got < size) {
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::recv(fd_, into + got, size - got, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      broken_ = true;
      return false;
    }
    got += std::size_t(n);
  }
  return true;
}

std::optional<SwayIpc::Message> SwayIpc::receive(int timeoutMs) {
  if (broken_) return std::nullopt;
  char header[kHeaderSize];
  pollfd waiting{fd_, POLLIN, 0};
  if (::poll(&waiting, 1, timeoutMs) <= 0) return std::nullopt;
  // Once a message has begun, the rest of it is on its way: wait for it with the reply bound.
  if (!readExactly(header, sizeof header, kReplyTimeoutMs)) {
    broken_ = true;
    return std::nullopt;
  }
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    broken_ = true;  // out of step with the stream: nothing after this can be trusted
    return std::nullopt;
  }
  Message message;
  std::uint32_t length = 0;
  std::memcpy(&length, header + sizeof kMagic, 4);
  std::memcpy(&message.type, header + sizeof kMagic + 4, 4);
  if (length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  message.payload.resize(length);
  if (length > 0 && !readExactly(message.payload.data(), length, kReplyTimeoutMs)) {
    broken_ = true;
    return std::nullopt;
  }
  return message;
}

std::optional<std::string> SwayIpc::request(Type type, std::string_view payload) {
  if (!send(type, payload)) return std::nullopt;
  // Events of a subscribed connection may come before the reply; a reply has the request's type.
  for (;;) {
    auto message = receive(kReplyTimeoutMs);
    if (!message) return std::nullopt;
    if (message->type == type) return std::move(message->payload);
  }
}

}  // namespace desktop
