#pragma once
// The client side of a tunnel written out by hand over a blocking loopback socket, so that
// a test decides every byte a host receives: the handshake, then frames under the session
// keys.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "Platform/net/DHSharedSecret.h"
#include "Platform/net/KeySet.h"
#include "Platform/net/SocketAddress.h"

namespace corvane::orsolo::testing {

class RawPeer {
 public:
  // From `local` (an address of loopback) when given, else from where the system chooses.
  RawPeer(const net::SocketAddress& server, std::string hostId, const char* local = nullptr)
      : hostId_(std::move(hostId)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{60, 0};  // a hang fails the test instead of stalling it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (local) {
      auto from = net::SocketAddress::FromText(local, 0);
      EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)), 0);
    }
    EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&server.Get()), sizeof(sockaddr_in)), 0);
  }
  // The accepted connection `fd`, which the peer owns.
  RawPeer(int fd, std::string hostId) : hostId_(std::move(hostId)), fd_(fd) {
    timeval timeout{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  }
  ~RawPeer() { ::close(fd_); }

  const std::string& HostId() const { return hostId_; }

  void SendBytes(std::span<const uint8_t> bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void Send(const net::Buffer& frame) { SendBytes(frame.Readable()); }

  // The next whole frame; false when the host closed the connection.
  bool ReadFrame(PacketHeader& header, net::Buffer& payload) {
    while (frames_.empty()) {
      uint8_t bytes[16384];
      ssize_t received = ::recv(fd_, bytes, sizeof(bytes), 0);
      if (received <= 0) return false;
      net::Buffer input = net::Buffer::FromBytes({bytes, static_cast<size_t>(received)});
      parser_.HandleBuffer(input, collector_);
    }
    header = frames_.front().first;
    payload = std::move(frames_.front().second);
    frames_.pop_front();
    return true;
  }
  // True when the host closes the connection, whatever it sent before.
  bool WaitForClose() {
    PacketHeader header;
    net::Buffer payload;
    while (ReadFrame(header, payload)) {
    }
    return true;
  }

  // The ClientHello protected with `staticKeys`.
  net::Buffer Hello(const net::KeySet& staticKeys) {
    return ClientHelloPacket(hostId_, net::Buffer::FromBytes(session_->GetPublicKey())).Serialize(staticKeys);
  }

  // The accepting side's answer protected with `staticKeys`.
  net::Buffer ServerHello(const net::KeySet& staticKeys) {
    return ServerHelloPacket(hostId_, net::Buffer::FromBytes(session_->GetPublicKey())).Serialize(staticKeys);
  }

  // Hello, the host's answer, promotion: afterwards frames go under the session keys.
  void Handshake(const net::KeySet& staticKeys) {
    Send(Hello(staticKeys));
    PacketHeader header;
    net::Buffer payload;
    ASSERT_TRUE(ReadFrame(header, payload));
    auto answer = Packet::Get(header, payload, staticKeys);
    auto* serverHello = dynamic_cast<ServerHelloPacket*>(answer.get());
    ASSERT_NE(serverHello, nullptr);
    Promote(serverHello->buffer);
  }
  // After the host's answer (its public key): the session keys, and the promotion.
  void Promote(const net::Buffer& hostPublicKey) {
    ComputeSession(hostPublicKey);
    Send(Frame(PromoteConnectionPacket(hostId_)));
  }
  // The session keys from the other side's public key (a ClientHello's, when this peer
  // answers as the accepting side).
  void ComputeSession(const net::Buffer& otherPublicKey) { session_->ComputeKeys(otherPublicKey.Readable()); }

  // A frame under the session keys.
  net::Buffer Frame(const Packet& packet) { return packet.Serialize(*session_); }
  const net::KeySet& Session() const { return *session_; }

  // The next frame from the host, opened with the session keys.
  Packet::Ptr Receive() {
    PacketHeader header;
    net::Buffer payload;
    if (!ReadFrame(header, payload)) return nullptr;
    return Packet::Get(header, payload, *session_);
  }

 private:
  std::string hostId_;
  int fd_ = -1;
  net::KeySetRef session_ = std::make_shared<net::KeySet>(std::make_unique<net::DHSharedSecret>());
  struct Collector final : Parser::PacketHandler {
    explicit Collector(std::deque<std::pair<PacketHeader, net::Buffer>>& frames) : frames(frames) {}
    void HandlePacket(const PacketHeader& header, net::Buffer payload) override {
      frames.emplace_back(header, std::move(payload));
    }
    std::deque<std::pair<PacketHeader, net::Buffer>>& frames;
  };
  std::deque<std::pair<PacketHeader, net::Buffer>> frames_;
  Collector collector_{frames_};
  Parser parser_;
};

// The accepting side by hand: a listening loopback socket whose connections a test takes
// one at a time, as RawPeers speaking for `hostId`.
class RawServer {
 public:
  explicit RawServer(std::string hostId) : hostId_(std::move(hostId)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto local = net::SocketAddress::FromText("127.0.0.1", 0);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    timeval timeout{60, 0};  // a hang fails the test instead of stalling it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  }
  ~RawServer() { ::close(fd_); }

  net::SocketAddress Address() const { return net::SocketAddress::LocalOf(fd_); }
  // The next connection; null when none came in time.
  std::unique_ptr<RawPeer> Accept() {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? nullptr : std::make_unique<RawPeer>(fd, hostId_);
  }

 private:
  std::string hostId_;
  int fd_ = -1;
};

}  // namespace corvane::orsolo::testing
