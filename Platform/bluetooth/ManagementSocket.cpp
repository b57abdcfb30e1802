/*
 * Opens the management control channel and runs single commands over it. exchange sends a request
 * that is just a header, then reads one packet per turn until replyTo recognises the answer to its
 * command code. Failures to send, wait or read end the loop with no reply and a text in *error.
 */
#include "Platform/bluetooth/ManagementSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bluetooth::mgmt {
namespace {

constexpr int kBtProtoHci = 1;  // BTPROTO_HCI

// The kernel's sockaddr_hci: family, device, channel.
struct SocketAddressHci {
  sa_family_t family;
  std::uint16_t device;
  std::uint16_t channel;
};

std::optional<Reply> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

int openControlSocket() {
  const int fd = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, kBtProtoHci);
  if (fd < 0) return -1;
  SocketAddressHci address{AF_BLUETOOTH, kNoIndex, kChannelControl};
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // close may change errno, and the caller reads errno to learn why bind failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

std::optional<Reply> replyTo(std::uint16_t code, const Bytes& event) {
  if (event.size() < kHeaderSize) return std::nullopt;
  const std::uint16_t eventCode = le16(event, kHeaderCode);
  const size_t length = le16(event, kHeaderLength);
  // The stated length must match the bytes after the header and cover opcode and status: a 9-byte
  // packet has to state 3, and yields a reply with empty parameters.
  if (length != event.size() - kHeaderSize || length < kEventReturn) return std::nullopt;
  if (eventCode != kCommandComplete && eventCode != kCommandStatus) return std::nullopt;
  const Bytes body(event.begin() + kHeaderSize, event.end());
  if (le16(body, kEventOpcode) != code) return std::nullopt;
  return Reply{body[kEventStatus], Bytes(body.begin() + kEventReturn, body.end())};
}

std::optional<Reply> exchange(int fd, std::uint16_t code, std::uint16_t index, int timeoutMs, std::string* error) {
  const Bytes request = packet(code, index, {});
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
    return fail(error, std::string("cannot send: ") + std::strerror(errno));
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Each turn waits the full timeout again, so unrelated events lengthen the total wait.
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) return fail(error, ready == 0 ? "no answer in time" : std::string("cannot wait: ") + std::strerror(errno));
    Bytes event(1024);
    const ssize_t got = ::recv(fd, event.data(), event.size(), 0);
    if (got <= 0) return fail(error, got == 0 ? "the socket closed" : std::string("cannot read: ") + std::strerror(errno));
    // replyTo compares the stated length with the vector's size, so the unused part of the buffer
    // has to go.
    event.resize(size_t(got));
    if (auto reply = replyTo(code, event)) return reply;
  }
}

}  // namespace bluetooth::mgmt
