/*
 * Runs a TCP socket from connect or accept to its end on a run loop. Connect marks the socket as
 * connecting, Register then installs the first watch, and the handlers in Core carry on from
 * there: the connect's success starts reading and sends what Write queued meanwhile. One mutex
 * guards the sink, the watches, the output queue and the flags. Handlers copy the sink under it
 * and call the sink after releasing it, since a sink may call Write or Delete, which lock the same
 * non-recursive mutex.
 */
#include "Platform/net/TcpStream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <vector>

namespace net {
namespace {

int NewSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) throw Exception::FromErrno(NET_HERE, errno, "socket");
  return fd;
}

int MakeNonBlocking(int fd) {
  int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    throw Exception::FromErrno(NET_HERE, fd < 0 ? EBADF : errno, "fcntl");
  }
  return fd;
}

void Cancel(runloop::SourceRef& source) {
  if (source) source->cancel();
  // The reset matters as much as the cancel: an empty writeSource is how FlushOrWatchLocked and
  // Write tell that no watch for room is pending.
  source.reset();
}

}  // namespace

// The socket's state; the loop's callbacks reach it through weak references, so a
// callback already on its way when the stream goes finds nothing.
struct TcpStream::Core : std::enable_shared_from_this<Core> {
  Core(runloop::RunLoop& loop, int fd) : loop(loop), fd(fd) {}
  // The loop watches a duplicate of the descriptor, so closing ours on any thread is safe.
  ~Core() { ::close(fd); }

  runloop::RunLoop& loop;
  const int fd;
  std::mutex mutex;
  std::shared_ptr<EventSink> sink;
  runloop::SourceRef readSource;
  runloop::SourceRef writeSource;
  std::deque<std::vector<uint8_t>> output;
  // Bytes of the front block already sent; 0 whenever a new block comes to the front.
  size_t outputOffset = 0;
  bool connecting = false;
  // Set by the stream's end or its first failure; it makes Write raise and keeps a second end from
  // being reported.
  bool ended = false;
  bool deleted = false;

  template <void (Core::*handler)()>
  runloop::SourceRef Watch(unsigned events) {
    return loop.addFd(fd, events, [weak = weak_from_this()](unsigned) {
      if (auto core = weak.lock()) ((*core).*handler)();
    });
  }

  std::shared_ptr<EventSink> SinkLocked() const { return deleted ? nullptr : sink; }

  // Under the mutex: sends what the socket takes; false with errno set on a failure.
  bool FlushLocked() {
    while (!output.empty()) {
      const auto& front = output.front();
      // A block may go out in parts: if 4 of 10 bytes are taken, outputOffset is 4 and the next
      // send offers the other 6. MSG_NOSIGNAL turns a write to a closed connection into EPIPE
      // instead of a SIGPIPE that could end the process.
      ssize_t sent = ::send(fd, front.data() + outputOffset, front.size() - outputOffset, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        if (errno == EINTR) continue;
        return false;
      }
      outputOffset += static_cast<size_t>(sent);
      if (outputOffset == front.size()) {
        output.pop_front();
        outputOffset = 0;
      }
    }
    return true;
  }

  // Under the mutex: flushes, and watches for room while bytes are left.
  bool FlushOrWatchLocked() {
    if (!FlushLocked()) return false;
    if (output.empty()) {
      Cancel(writeSource);
    } else if (!writeSource) {
      writeSource = Watch<&Core::OnWritable>(runloop::kWritable);
    }
    return true;
  }

  void OnConnectable() {
    std::shared_ptr<EventSink> sinkNow;
    int error = 0;
    {
      std::lock_guard lock(mutex);
      if (deleted || !connecting) return;
      // This watch calls OnConnectable, so it must go before the flush: left in place, it would
      // keep FlushOrWatchLocked from installing the OnWritable watch, and bytes the socket did not
      // take would stay queued.
      Cancel(writeSource);
      connecting = false;
      socklen_t length = sizeof(error);
      // A socket turns writable whether the connect succeeded or failed; SO_ERROR tells which.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error == 0) {
        readSource = Watch<&Core::OnReadable>(runloop::kReadable);
        if (!FlushOrWatchLocked()) error = errno;
      }
      sinkNow = SinkLocked();
    }
    if (error != 0) {
      Fail(Exception::FromErrno(NET_HERE, error, "connect"));
    } else if (sinkNow) {
      sinkNow->HandleTCPSocketConnected();
    }
  }

  void OnReadable() {
    std::vector<uint8_t> bytes(kReadSize);
    ssize_t received = ::recv(fd, bytes.data(), bytes.size(), 0);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (received < 0) {
      Fail(Exception::FromErrno(NET_HERE, errno, "recv"));
      return;
    }
    std::shared_ptr<EventSink> sinkNow;
    {
      std::lock_guard lock(mutex);
      // recv gives 0 at the end of the stream, not for a mere lack of data, which is EAGAIN.
      if (received == 0) {
        if (ended) return;
        ended = true;
        Cancel(readSource);
        Cancel(writeSource);
      }
      sinkNow = SinkLocked();
    }
    if (!sinkNow) return;
    if (received == 0) {
      sinkNow->HandleStreamDisconnect();
    } else {
      sinkNow->HandleStreamRead(Buffer::FromBytes({bytes.data(), static_cast<size_t>(received)}));
    }
  }

  void OnWritable() {
    int error = 0;
    {
      std::lock_guard lock(mutex);
      if (deleted) return;
      if (!FlushOrWatchLocked()) error = errno;
    }
    if (error != 0) Fail(Exception::FromErrno(NET_HERE, error, "send"));
  }

  // Locks the mutex itself, so callers must have released it.
  void Fail(const Exception& exception) {
    std::shared_ptr<EventSink> sinkNow;
    {
      std::lock_guard lock(mutex);
      if (ended) return;
      ended = true;
      Cancel(readSource);
      Cancel(writeSource);
      sinkNow = SinkLocked();
    }
    if (sinkNow) sinkNow->HandleStreamError(exception);
  }
};

TcpStream::TcpStream(runloop::RunLoop& loop) : core_(std::make_shared<Core>(loop, NewSocket())) {}

TcpStream::TcpStream(runloop::RunLoop& loop, int fd) : core_(std::make_shared<Core>(loop, MakeNonBlocking(fd))) {}

TcpStream::~TcpStream() { Delete(); }

void TcpStream::Register(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(core_->mutex);
  if (core_->deleted || core_->sink) return;
  core_->sink = std::move(sink);
  if (core_->connecting) {
    core_->writeSource = core_->Watch<&Core::OnConnectable>(runloop::kWritable);
  } else {
    core_->readSource = core_->Watch<&Core::OnReadable>(runloop::kReadable);
  }
}

// Runs from the destructor too. Releasing the sink may destroy this stream and so enter Delete
// again; that call finds deleted set and returns, and nothing here touches the stream after the
// release.
void TcpStream::Delete() {
  std::shared_ptr<EventSink> sink;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->deleted) return;
    core_->deleted = true;
    Cancel(core_->readSource);
    Cancel(core_->writeSource);
    sink = std::move(core_->sink);
  }
  // The sink may own this stream: it goes after the lock is released.
  sink.reset();
}

void TcpStream::Bind(const SocketAddress& local) {
  if (::bind(core_->fd, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)) != 0) {
    throw Exception::FromErrno(NET_HERE, errno, "bind " + local.ToString());
  }
}

void TcpStream::Connect(const SocketAddress& peer) {
  std::lock_guard lock(core_->mutex);
  if (::connect(core_->fd, reinterpret_cast<const sockaddr*>(&peer.Get()), sizeof(sockaddr_in)) != 0 &&
      errno != EINPROGRESS) {
    throw Exception::FromErrno(NET_HERE, errno, "connect " + peer.ToString());
  }
  // Even a connect that succeeds at once counts as pending: the socket is then writable, so
  // OnConnectable handles both cases.
  core_->connecting = true;
}

void TcpStream::Write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(core_->mutex);
  if (core_->ended || core_->deleted) NET_THROW("Write to a closed stream.");
  core_->output.emplace_back(bytes.begin(), bytes.end());
  // With a connect or a watch pending, the bytes only queue, and OnConnectable or OnWritable sends
  // them in order; otherwise they are tried at once on the caller's thread.
  if (core_->connecting || core_->writeSource) return;
  if (!core_->FlushOrWatchLocked()) throw Exception::FromErrno(NET_HERE, errno, "send");
}

void TcpStream::Shutdown() {
  if (::shutdown(core_->fd, SHUT_RDWR) != 0 && errno != ENOTCONN) {
    throw Exception::FromErrno(NET_HERE, errno, "shutdown");
  }
}

SocketAddress TcpStream::GetLocalAddress() const { return SocketAddress::LocalOf(core_->fd); }

}  // namespace net
