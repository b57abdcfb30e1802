#include "CorvBrivelDriver/host/DriverSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "CorvBrivelDriver/bt/CorvaneQBEventServiceUserClient.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"

namespace driverhost {

namespace {

constexpr uint32_t kSelectorOpen = 1;
constexpr uint32_t kSelectorClose = 2;
constexpr uint32_t kSelectorGetEvent = 31;
// A connection that has not opened the service calls a selector above 1.
constexpr corvdrv::IOReturn kIOReturnNotOpen = static_cast<corvdrv::IOReturn>(0xE00002CD);
// Messages kept for an agent that reads slower than its device reports: more than the
// driver's whole event queue. Beyond it records are dropped; replies never are (no call is
// read while messages wait).
constexpr size_t kMaxWaitingMessages = 4096;

}  // namespace

// One agent connection: its user client, and whether it holds the service.
class DriverSocket::Session final : public corvdrv::RecordSink {
 public:
  Session(runloop::RunLoop& loop, hid::UniqueFd fd, uid_t uid,
          std::unique_ptr<corvdrv::CorvaneQBEventServiceUserClient> client, corvdrv::DriverLog& log,
          std::function<void(Session*)> hungUp)
      : loop_(loop), fd_(std::move(fd)), uid_(uid), client_(std::move(client)), log_(log), hungUp_(std::move(hungUp)) {
    watchReadable();
  }
  ~Session() override {
    if (source_) source_->cancel();
    if (writable_) writable_->cancel();
    client_.reset();  // the service is closed for it: the device goes back to neutral
  }

  size_t waitingMessages() const { return waiting_.size(); }

  uid_t uid() const { return uid_; }

  void complete(corvdrv::IOReturn status, std::span<const uint64_t> words) override {
    if (status != corvdrv::kIOReturnSuccess || words.size() != driverclient::kRecordScalars) return;
    std::array<uint64_t, driverclient::kRecordScalars> scalars{};
    std::copy(words.begin(), words.end(), scalars.begin());
    send(RecordMessage{driverclient::recordFromScalars(scalars)}, false);
  }

 private:
  void watchReadable() {
    source_ = loop_.addFd(fd_.get(), runloop::kReadable, [this](unsigned revents) {
      if (!onReadable(revents)) hungUp_(this);  // destroys this session: nothing may follow
    });
  }

  // False once the peer is gone.
  bool onReadable(unsigned revents) {
    uint8_t buffer[kMaxMessageSize + 1];
    const ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR ? (revents & runloop::kHangup) == 0 : false;
    if (static_cast<size_t>(n) > sizeof buffer) {
      log_.write("a message of " + std::to_string(n) + " bytes from uid " + std::to_string(uid_) + " was dropped");
      return true;
    }
    std::string error;
    auto message = decode(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &error);
    if (!message) {
      log_.write("a message from uid " + std::to_string(uid_) + " was dropped: " + error);
      return true;
    }
    if (auto* call = std::get_if<Call>(&*message)) {
      serve(*call);
    } else {
      log_.write("a message from uid " + std::to_string(uid_) + " that is no call was dropped");
    }
    return true;
  }

  void serve(const Call& call) {
    Reply reply{call.sequence, corvdrv::kIOReturnSuccess, {}};
    if (call.selector > kSelectorOpen && !opened_) {
      reply.result = kIOReturnNotOpen;
    } else {
      corvdrv::ExternalMethodArguments arguments{call.scalars, call.structure,
                                                 call.selector == kSelectorGetEvent ? this : nullptr, {}};
      reply.result = client_->ExternalMethod(call.selector, arguments);
      if (call.selector == kSelectorOpen && reply.result == corvdrv::kIOReturnSuccess) opened_ = true;
      if (call.selector == kSelectorClose && reply.result == corvdrv::kIOReturnSuccess) opened_ = false;
      reply.scalars = std::move(arguments.scalarOutput);
      reply.scalars.resize(std::min(reply.scalars.size(), kMaxScalars));
    }
    send(reply, true);
  }

  // A message the agent's socket cannot take now waits, in order, until it can: no call is
  // read meanwhile, so the agent's own calls cannot make the wait grow.
  void send(const Message& message, bool isReply) {
    auto packet = encode(message);
    if (!packet) return;
    if (!waiting_.empty()) {
      enqueue(std::move(*packet), isReply);
      return;
    }
    const ssize_t sent = ::send(fd_.get(), packet->data(), packet->size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(packet->size())) return;
    if (sent < 0 && (errno == EAGAIN || errno == ENOBUFS)) {
      enqueue(std::move(*packet), isReply);
      waitForRoom();
      return;
    }
    // The peer is gone: its hang-up ends the session.
    if (!sendFailureLogged_) {
      sendFailureLogged_ = true;
      log_.write("a message to uid " + std::to_string(uid_) + " was lost: " + std::strerror(errno));
    }
  }

  void enqueue(std::vector<uint8_t> packet, bool isReply) {
    if (!isReply && waiting_.size() >= kMaxWaitingMessages) {
      if (!dropLogged_) {
        dropLogged_ = true;
        log_.write("records to uid " + std::to_string(uid_) + " were dropped: the agent does not read them");
      }
      return;
    }
    waiting_.push_back(std::move(packet));
  }

  void waitForRoom() {
    if (source_) source_->cancel();
    source_.reset();
    writable_ = loop_.addFd(fd_.get(), runloop::kWritable, [this](unsigned revents) {
      if (!flush(revents)) hungUp_(this);  // destroys this session: nothing may follow
    });
  }

  // False once the peer is gone.
  bool flush(unsigned revents) {
    while (!waiting_.empty()) {
      const auto& packet = waiting_.front();
      const ssize_t sent = ::send(fd_.get(), packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent < 0) return (errno == EAGAIN || errno == ENOBUFS || errno == EINTR) && !(revents & runloop::kHangup);
      waiting_.pop_front();
    }
    writable_->cancel();
    writable_.reset();
    dropLogged_ = false;
    watchReadable();
    return true;
  }

  runloop::RunLoop& loop_;
  hid::UniqueFd fd_;
  uid_t uid_;
  std::unique_ptr<corvdrv::CorvaneQBEventServiceUserClient> client_;
  corvdrv::DriverLog& log_;
  std::function<void(Session*)> hungUp_;
  runloop::SourceRef source_;
  runloop::SourceRef writable_;
  std::deque<std::vector<uint8_t>> waiting_;
  bool opened_ = false;
  bool sendFailureLogged_ = false;
  bool dropLogged_ = false;
};

std::unique_ptr<DriverSocket> DriverSocket::listen(runloop::RunLoop& loop, std::string path,
                                                   corvdrv::CorvaneQBBTHIDDriver__Common& driver,
                                                   const PeerPolicy& peers, corvdrv::DriverLog& log,
                                                   std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<DriverSocket> {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return nullptr;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return fail("cannot bind");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  hid::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener) return fail("no socket for");
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && S_ISSOCK(old.st_mode)) ::unlink(path.c_str());  // a host that died
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("cannot bind");
  // Anyone may connect: who is served is decided at accept.
  if (::chmod(path.c_str(), 0666) != 0 || ::listen(listener.get(), 4) != 0) {
    const int saved = errno;
    ::unlink(path.c_str());
    errno = saved;
    return fail("cannot listen on");
  }
  return std::unique_ptr<DriverSocket>(
      new DriverSocket(loop, std::move(path), std::move(listener), driver, peers, log));
}

DriverSocket::DriverSocket(runloop::RunLoop& loop, std::string path, hid::UniqueFd listener,
                           corvdrv::CorvaneQBBTHIDDriver__Common& driver, const PeerPolicy& peers,
                           corvdrv::DriverLog& log)
    : loop_(loop), path_(std::move(path)), listener_(std::move(listener)), driver_(driver), peers_(peers), log_(log) {
  source_ = loop_.addFd(listener_.get(), runloop::kReadable, [this](unsigned) { onAcceptable(); });
}

DriverSocket::~DriverSocket() {
  if (source_) source_->cancel();
  sessions_.clear();
  ::unlink(path_.c_str());
}

void DriverSocket::onAcceptable() {
  hid::UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd) return;
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
    log_.write("a connection to " + path_ + " without credentials was closed");
    return;
  }
  if (!peers_.admits(peer.uid)) {
    log_.write("a connection to " + path_ + " of uid " + std::to_string(peer.uid) +
               ", which is neither the seat's user nor configured, was closed");
    return;
  }
  auto client = driver_.NewUserClient();
  if (!client) {
    log_.write("no user client for a connection to " + path_);
    return;
  }
  sessions_.push_back(std::make_unique<Session>(loop_, std::move(fd), peer.uid, std::move(client), log_,
                                                [this](Session* session) { drop(session); }));
}

void DriverSocket::drop(Session* session) {
  std::erase_if(sessions_, [session](const auto& s) { return s.get() == session; });
}

size_t DriverSocket::waitingMessages() const {
  size_t total = 0;
  for (const auto& session : sessions_) total += session->waitingMessages();
  return total;
}

void DriverSocket::closeConnectionsNotAdmitted() {
  std::erase_if(sessions_, [this](const auto& s) {
    if (peers_.admits(s->uid())) return false;
    log_.write("the connection of uid " + std::to_string(s->uid()) + " to " + path_ +
               " was closed: the seat changed hands");
    return true;
  });
}

}  // namespace driverhost
