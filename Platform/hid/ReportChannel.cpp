#include "Platform/hid/ReportChannel.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "Platform/hid/Log.h"

namespace hid {

namespace {
constexpr uint32_t kMinimumBuffer = 64;
}

ReportChannel::ReportChannel(UniqueFd fd, uint32_t maxInputReportSize)
    : fd_(std::move(fd)), buffer_(std::max(maxInputReportSize, kMinimumBuffer)) {
  struct stat st {};
  isSocket_ = fd_ && ::fstat(fd_.get(), &st) == 0 && S_ISSOCK(st.st_mode);
}

ReportChannel::~ReportChannel() = default;

ReportChannel::ReadStatus ReportChannel::gone() {
  if (!goneSeen_) {
    goneSeen_ = true;
    if (goneHandler_) goneHandler_();
  }
  return ReadStatus::Gone;
}

bool ReportChannel::peerHungUp() const {
  pollfd p{fd_.get(), POLLRDHUP, 0};
  if (::poll(&p, 1, 0) != 1 || !(p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
  // Reports sent before the hang-up are still read; only empty packets can be left
  // when nothing is queued, and those end with the connection.
  int queued = 0;
  return ::ioctl(fd_.get(), SIOCINQ, &queued) != 0 || queued == 0;
}

ReportChannel::ReadStatus ReportChannel::readPending(const std::function<void(std::span<const uint8_t>)>& onReport) {
  if (goneSeen_) return ReadStatus::Gone;
  for (;;) {
    ssize_t n;
    if (isSocket_) {
      // MSG_TRUNC reports the packet's real length, so an oversized report is seen.
      n = ::recv(fd_.get(), buffer_.data(), buffer_.size(), MSG_TRUNC | MSG_DONTWAIT);
    } else {
      n = ::read(fd_.get(), buffer_.data(), buffer_.size());
    }
    if (n < 0) {
      int err = errno;
      if (err == EINTR) continue;
      if (err == EAGAIN || err == EWOULDBLOCK) return ReadStatus::Drained;
      log(LogLevel::Info, "report read failed, errno " + std::to_string(err));
      return gone();
    }
    if (n == 0) {
      // A hidraw node never returns 0 for a report: that is the end of the file. On a
      // socket, 0 is an empty packet as well as the peer's hang-up; an empty packet is
      // a report like any other.
      if (!isSocket_ || peerHungUp()) return gone();
    }
    if (static_cast<size_t>(n) > buffer_.size()) {
      log(LogLevel::Warning, "dropping input report of " + std::to_string(n) + " bytes (buffer " +
                                 std::to_string(buffer_.size()) + ")");
      continue;
    }
    onReport(std::span<const uint8_t>(buffer_.data(), static_cast<size_t>(n)));
  }
}

IoResult ReportChannel::writeReport(std::span<const uint8_t> report) { return writeToFd(report); }

IoResult ReportChannel::writeToFd(std::span<const uint8_t> report) {
  if (report.empty()) return IoResult::BadArgument;
  ssize_t n;
  if (isSocket_) {
    n = ::send(fd_.get(), report.data(), report.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A socket whose peer has gone answers EPIPE or ECONNRESET: the device is gone,
    // not a stalled endpoint.
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return IoResult::NoDevice;
  } else {
    n = ::write(fd_.get(), report.data(), report.size());
  }
  if (n < 0) return ioResultFromErrno(errno);
  if (static_cast<size_t>(n) != report.size()) return IoResult::IoError;
  return IoResult::Success;
}

}  // namespace hid
