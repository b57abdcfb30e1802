#pragma once
// A non-blocking IPv4 TCP socket served by a run loop: its events go to a sink on the
// loop's thread, and writes from any thread are sent in the order handed over (what the
// socket does not take at once waits for it to become writable).
//
// The loop holds a reference to the sink from Register until Delete, so a sink that owns
// its stream lives at least as long as events may reach it. Reads are at most kReadSize
// bytes each. A stream reports one end: HandleStreamDisconnect when the peer closed it
// (or it was shut down), HandleStreamError for a failed connect, read or write.

#include <memory>
#include <span>

#include "Platform/net/Buffer.h"
#include "Platform/net/Exception.h"
#include "Platform/net/SocketAddress.h"
#include "Platform/runloop/RunLoop.h"

namespace net {

class TcpStream {
 public:
  static constexpr size_t kReadSize = 16384;

  class EventSink {
   public:
    virtual ~EventSink() = default;
    virtual void HandleTCPSocketConnected() {}
    virtual void HandleStreamRead(Buffer /*buffer*/) {}
    virtual void HandleStreamError(const Exception& /*exception*/) {}
    virtual void HandleStreamDisconnect() {}
  };

  // A new socket, neither bound nor connected.
  explicit TcpStream(runloop::RunLoop& loop);
  // Takes over an accepted, connected socket.
  TcpStream(runloop::RunLoop& loop, int fd);
  ~TcpStream();
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  // Starts the events: reads on a connected socket, the connect's outcome on one that
  // Connect has started.
  void Register(std::shared_ptr<EventSink> sink);
  // No further events; the loop lets go of the sink. Later calls do nothing.
  void Delete();

  void Bind(const SocketAddress& local);
  // Starts a non-blocking connect; the sink learns of the outcome. Call before Register.
  void Connect(const SocketAddress& peer);
  // Queues the bytes behind every earlier write. Raises when the socket failed or is shut.
  void Write(std::span<const uint8_t> bytes);
  // Shuts both directions down; the peer and this side's reads see the end.
  void Shutdown();

  SocketAddress GetLocalAddress() const;

 struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace net
