#include "Mac/Driver/SocketEventService.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <deque>
#include <map>
#include <filesystem>

#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "Mac/Driver/Log.h"
#include "Platform/hid/DriverHostFolder.h"

namespace driverclient {

namespace {

std::optional<uid_t> hostUid(uid_t driverHostUid) {
  return driverHostUid == static_cast<uid_t>(-1) ? std::nullopt : std::optional<uid_t>(driverHostUid);
}

// Nothing waits for the driver host: a call is sent and its answer handled when it comes
// on the loop, matched by its sequence; an answer that does not come within the reply
// time-out fails the call. Records are kept until the asynchronous call's completion
// takes them.
class SocketConnection final : public Connection {
 public:
  SocketConnection(runloop::RunLoop& loop, int fd, std::chrono::milliseconds replyTimeout)
      : loop_(loop), fd_(fd), replyTimeout_(replyTimeout), alive_(std::make_shared<bool>(true)) {
    source_ = loop_.addFd(fd_, runloop::kReadable, [this](unsigned revents) { onReadable(revents); });
  }
  ~SocketConnection() override { close(); }

  int callScalar(uint32_t selector, std::span<const uint64_t> inputs, std::vector<uint64_t>* outputs,
                 size_t outputCount) override {
    if (outputs) {
      log("driver host: call " + std::to_string(selector) + " wants outputs: they come through sendScalar");
      return kErrorUnsupported;
    }
    (void)outputCount;
    return send(driverhost::Call{0, selector, {inputs.begin(), inputs.end()}, {}}, 0, loggedFailure(selector));
  }
  int callStruct(uint32_t selector, std::span<const uint8_t> input) override {
    return send(driverhost::Call{0, selector, {}, {input.begin(), input.end()}}, 0, loggedFailure(selector));
  }
  void sendScalar(uint32_t selector, std::span<const uint64_t> inputs, size_t outputCount, Reply reply) override {
    const int sent = send(driverhost::Call{0, selector, {inputs.begin(), inputs.end()}, {}}, outputCount, reply);
    if (sent != kSuccess && reply) reply(sent, {});
  }
  int callAsync(uint32_t selector, Completion completion) override {
    auto shared = std::make_shared<Completion>(std::move(completion));
    return send(driverhost::Call{0, selector, {}, {}}, 0, [this, selector, shared](int result, std::span<const uint64_t>) {
      if (result != kSuccess) {
        log("driver host: the asynchronous call " + std::to_string(selector) + " failed with " + std::to_string(result));
        (*shared)(result, {});
        return;
      }
      completion_ = *shared;
      deliverPending();
    });
  }
  int setNotification(std::function<void()>) override { return kErrorUnsupported; }
  DataQueue* mapQueue() override { return nullptr; }
  void unmapQueue() override {}
  void close() override {
    if (source_) source_->cancel();
    source_.reset();
    completion_ = nullptr;
    for (auto& [sequence, pending] : replies_)
      if (pending.timer) pending.timer->cancel();
    replies_.clear();
    *alive_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  struct PendingReply {
    size_t outputCount = 0;
    Reply reply;
    runloop::SourceRef timer;
  };

  static Reply loggedFailure(uint32_t selector) {
    return [selector](int result, std::span<const uint64_t>) {
      if (result != kSuccess)
        log("driver host: call " + std::to_string(selector) + " failed with " + std::to_string(result));
    };
  }

  // Sends a call; its answer goes to `reply` when it comes, or a failure after the reply
  // time-out. kSuccess once the call left.
  int send(driverhost::Call call, size_t outputCount, Reply reply) {
    if (fd_ < 0) return kErrorNotOpen;
    call.sequence = ++sequence_;
    const auto packet = driverhost::encode(call);
    if (!packet) return kErrorBadArgument;
    if (::send(fd_, packet->data(), packet->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet->size())) {
      return kErrorNoDevice;
    }
    const uint32_t sequence = call.sequence;
    std::weak_ptr<bool> alive = alive_;
    PendingReply pending{outputCount, std::move(reply), nullptr};
    pending.timer = loop_.addTimer(replyTimeout_, [this, alive, sequence] {
      if (auto a = alive.lock(); a && *a) answer(sequence, kErrorGeneral, {});
    });
    replies_.emplace(sequence, std::move(pending));
    return kSuccess;
  }

  // Hands an answer to its call, once.
  void answer(uint32_t sequence, int result, std::vector<uint64_t> outputs) {
    const auto found = replies_.find(sequence);
    if (found == replies_.end()) {
      log("driver host: a message that answers no call was dropped");
      return;
    }
    PendingReply pending = std::move(found->second);
    replies_.erase(found);
    if (pending.timer) pending.timer->cancel();
    outputs.resize(std::min(outputs.size(), pending.outputCount));
    if (pending.reply) pending.reply(result, outputs);
  }

  std::optional<driverhost::Message> receive() {
    uint8_t buffer[driverhost::kMaxMessageSize + 1];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      hungUp_ = true;
      return std::nullopt;
    }
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) > sizeof buffer) {
      log("driver host: an oversized message was dropped");
      return std::nullopt;
    }
    std::string error;
    auto message = driverhost::decode(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &error);
    if (!message) log("driver host: a message was dropped: " + error);
    return message;
  }

  void onReadable(unsigned revents) {
    std::weak_ptr<bool> alive = alive_;
    // A bounded drain: at most a few messages per wake-up, the loop calls again while readable.
    for (int i = 0; i < 16 && fd_ >= 0; ++i) {
      auto message = receive();
      if (hungUp_) break;
      if (!message) {
        if (revents & runloop::kHangup) hungUp_ = true;
        break;
      }
      if (auto* record = std::get_if<driverhost::RecordMessage>(&*message)) {
        pending_.push_back(record->record);
      } else if (auto* reply = std::get_if<driverhost::Reply>(&*message)) {
        answer(reply->sequence, reply->result, reply->scalars);
        if (auto a = alive.lock(); !a || !*a) return;  // the answer closed the connection
      }
    }
    if (hungUp_) {
      hangUp();
      return;
    }
    deliverPending();
  }

  // The host went away: no more answers or records; the calls still waiting fail, and the
  // record call ends with kErrorNoDevice after the records that came before.
  void hangUp() {
    if (source_) source_->cancel();
    source_.reset();
    auto waiting = std::move(replies_);
    replies_.clear();
    std::weak_ptr<bool> alive = alive_;
    for (auto& [sequence, pending] : waiting) {
      if (pending.timer) pending.timer->cancel();
      if (pending.reply) pending.reply(kErrorNoDevice, {});
      if (auto a = alive.lock(); !a || !*a) return;
    }
    deliverPending();
    if (auto a = alive.lock(); !a || !*a) return;
    if (auto completion = std::exchange(completion_, nullptr)) completion(kErrorNoDevice, {});
  }

  void deliverPending() {
    std::weak_ptr<bool> alive = alive_;
    while (completion_ && !pending_.empty()) {
      const Record record = pending_.front();
      pending_.pop_front();
      const auto scalars = scalarsFromRecord(record);
      completion_(kSuccess, scalars);
      if (auto a = alive.lock(); !a || !*a) return;
    }
  }

  runloop::RunLoop& loop_;
  int fd_;
  std::chrono::milliseconds replyTimeout_;
  uint32_t sequence_ = 0;
  bool hungUp_ = false;
  Completion completion_;
  runloop::SourceRef source_;
  std::map<uint32_t, PendingReply> replies_;
  std::deque<Record> pending_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

SocketEventService::SocketEventService(runloop::RunLoop& loop, std::string socketPath, std::string driverName,
                                       Options options)
    : loop_(loop), socketPath_(std::move(socketPath)), driverName_(std::move(driverName)), options_(options) {}

std::string SocketEventService::untrustedFolderReason(const std::string& socketPath, uid_t driverHostUid) {
  return hid::untrustedDriverFolderReason(std::filesystem::path(socketPath).parent_path().string(), hostUid(driverHostUid));
}

std::unique_ptr<Connection> SocketEventService::open() {
  if (const auto reason = untrustedFolderReason(socketPath_, options_.driverHostUid); !reason.empty()) {
    log(reason + ": no connection");
    return nullptr;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof address.sun_path) return nullptr;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      !hid::isDriverHostUid(peer.uid, hostUid(options_.driverHostUid))) {
    log("the peer of " + socketPath_ + " is neither root nor the driver host: no connection");
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SocketConnection>(loop_, fd, options_.replyTimeout);
}

}  // namespace driverclient
