#pragma once
// A thin wrapper over an IPv4 TCP socket: connect, or listen and accept, then read into
// and write from byte blocks. Every failure throws a SocketException. One thread uses a
// socket at a time.

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/Network/SocketException.h"

namespace corv {

class AbstractSocket {
 public:
  static constexpr std::uint32_t kDefaultReadBufferSize = 4096;

  // A new IPv4 stream socket.
  AbstractSocket();
  // Wraps an accepted descriptor: connected to the peer at remoteAddress.
  AbstractSocket(int fd, const sockaddr_in& remoteAddress);
  virtual ~AbstractSocket();
  AbstractSocket(const AbstractSocket&) = delete;
  AbstractSocket& operator=(const AbstractSocket&) = delete;

  void connectToHostNamePort(const std::string& hostName, std::uint16_t port);
  // address: an IPv4 address as a number in host order.
  void bindToPort(std::uint32_t address, std::uint16_t port);
  void listenOnPort(std::uint16_t port);
  void listenOnPortMaxPendingConnections(std::uint16_t port, int backlog);
  // Waits for a peer, closes the listening socket and becomes the connection to it.
  void acceptConnection();

  // Receives at most readBufferSize bytes once and appends them; 0 when the peer closed
  // (the socket is then closed) or nothing waits on a non-blocking socket.
  std::size_t readData(Bytes* data);
  void writeData(const Bytes& data);
  void writeString(std::string_view text);  // an empty text sends nothing

  bool isReadable();
  bool isWritable();
  void setBlocking(bool blocking);
  void setReadBufferSize(std::uint32_t size);
  void close();

  bool isConnected() const { return connected_; }
  bool isListening() const { return listening_; }
  std::uint32_t readBufferSize() const { return static_cast<std::uint32_t>(readBuffer_.size()); }
  const std::string& remoteHostName() const { return remoteHostName_; }
  std::uint16_t remotePort() const { return remotePort_; }
  int socketfd() const { return socketfd_; }
  // The port this socket is bound to (0 when unbound).
  std::uint16_t localPort() const;

  // Dotted-decimal text of an IPv4 address given in network order.
  static std::string dottedIPFromAddress(in_addr address);

 protected:
  void checkDescriptor() const;
  void checkConnected() const;
  // Waits for a peer on the listening socket; the accepted descriptor and its address.
  int acceptPeer(sockaddr_in* peer);

 private:
  bool pollFor(short events);

  bool connected_ = false;
  bool listening_ = false;
  std::vector<std::uint8_t> readBuffer_;
  std::string remoteHostName_;
  std::uint16_t remotePort_ = 0;
  int socketfd_ = -1;
};

}  // namespace corv
