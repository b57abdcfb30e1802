#include "Platform/driverclient/SocketEventService.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>

#include "Mac/Driver/DriverHostMessages.h"
#include "Platform/driverclient/Log.h"

namespace driverclient {

namespace {

class SocketConnection final : public Connection {
 public:
  SocketConnection(runloop::RunLoop& loop, int fd, std::chrono::milliseconds replyTimeout)
      : loop_(loop), fd_(fd), replyTimeout_(replyTimeout), alive_(std::make_shared<bool>(true)) {}
  ~SocketConnection() override { close(); }

  int callScalar(uint32_t selector, std::span<const uint64_t> inputs, std::vector<uint64_t>* outputs,
                 size_t outputCount) override {
    driverhost::Call call{0, selector, {inputs.begin(), inputs.end()}, {}};
    return exchange(std::move(call), outputs, outputCount);
  }
  int callStruct(uint32_t selector, std::span<const uint8_t> input) override {
    driverhost::Call call{0, selector, {}, {input.begin(), input.end()}};
    return exchange(std::move(call), nullptr, 0);
  }
  int callAsync(uint32_t selector, Completion completion) override {
    const int result = exchange(driverhost::Call{0, selector, {}, {}}, nullptr, 0);
    if (result != kSuccess) return result;
    completion_ = std::move(completion);
    source_ = loop_.addFd(fd_, runloop::kReadable, [this](unsigned revents) { onReadable(revents); });
    deliverPending();
    return kSuccess;
  }
  int setNotification(std::function<void()>) override { return kErrorUnsupported; }
  DataQueue* mapQueue() override { return nullptr; }
  void unmapQueue() override {}
  void close() override {
    if (source_) source_->cancel();
    source_.reset();
    completion_ = nullptr;
    *alive_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Sends a call and waits for its reply; records that come first are kept for the loop.
  int exchange(driverhost::Call call, std::vector<uint64_t>* outputs, size_t outputCount) {
    if (fd_ < 0) return kErrorNotOpen;
    call.sequence = ++sequence_;
    const auto packet = driverhost::encode(call);
    if (!packet) return kErrorBadArgument;
    if (::send(fd_, packet->data(), packet->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet->size())) {
      return kErrorNoDevice;
    }
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout_;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return kErrorGeneral;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      auto message = receive();
      if (!message) {
        if (hungUp_) return kErrorNoDevice;
        continue;
      }
      if (auto* record = std::get_if<driverhost::RecordMessage>(&*message)) {
        pending_.push_back(record->record);
        schedulePending();
        continue;
      }
      if (auto* reply = std::get_if<driverhost::Reply>(&*message); reply && reply->sequence == call.sequence) {
        if (outputs) {
          *outputs = reply->scalars;
          outputs->resize(std::min(outputs->size(), outputCount));
        }
        return reply->result;
      }
      log("driver host: a message that answers no call was dropped");
    }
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
    // A bounded drain: at most a few messages per wake-up, the loop calls again while readable.
    for (int i = 0; i < 16 && fd_ >= 0; ++i) {
      auto message = receive();
      if (hungUp_) {
        if (source_) source_->cancel();
        source_.reset();
        break;
      }
      if (!message) break;
      if (auto* record = std::get_if<driverhost::RecordMessage>(&*message)) {
        pending_.push_back(record->record);
      } else {
        log("driver host: a reply outside a call was dropped");
      }
    }
    if ((revents & runloop::kHangup) && source_) {
      source_->cancel();
      source_.reset();
    }
    deliverPending();
  }

  void schedulePending() {
    if (!completion_) return;
    std::weak_ptr<bool> alive = alive_;
    loop_.perform([this, alive] {
      if (auto a = alive.lock(); a && *a) deliverPending();
    });
  }

  void deliverPending() {
    while (completion_ && !pending_.empty()) {
      const Record record = pending_.front();
      pending_.pop_front();
      const auto scalars = scalarsFromRecord(record);
      completion_(kSuccess, scalars);
    }
  }

  runloop::RunLoop& loop_;
  int fd_;
  std::chrono::milliseconds replyTimeout_;
  uint32_t sequence_ = 0;
  bool hungUp_ = false;
  Completion completion_;
  runloop::SourceRef source_;
  std::deque<Record> pending_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

SocketEventService::SocketEventService(runloop::RunLoop& loop, std::string socketPath, std::string driverName,
                                       Options options)
    : loop_(loop), socketPath_(std::move(socketPath)), driverName_(std::move(driverName)), options_(options) {}

std::string SocketEventService::untrustedFolderReason(const std::string& socketPath) {
  const std::string folder = std::filesystem::path(socketPath).parent_path().string();
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return "the driver folder " + folder + " cannot be read";
  if (!S_ISDIR(st.st_mode)) return "the driver folder " + folder + " is no folder";
  if (st.st_uid != 0) return "the driver folder " + folder + " does not belong to root";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write the driver folder " + folder;
  return {};
}

std::unique_ptr<Connection> SocketEventService::open() {
  if (const auto reason = untrustedFolderReason(socketPath_); !reason.empty()) {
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
      (peer.uid != 0 && peer.uid != options_.driverHostUid)) {
    log("the peer of " + socketPath_ + " is neither root nor the driver host: no connection");
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SocketConnection>(loop_, fd, options_.replyTimeout);
}

}  // namespace driverclient
