#include "CrossPlatform/travex/lib/orsolo/src/DatagramBacklog.h"

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

DatagramBacklog::DatagramBacklog(std::string method, Clock clock, size_t maxDatagrams, size_t maxBytes)
    : method_(std::move(method)), clock_(std::move(clock)), maxDatagrams_(maxDatagrams), maxBytes_(maxBytes) {}

DatagramBacklog::Queued DatagramBacklog::Push(net::Datagram datagram) {
  const size_t size = datagram.bytes.GetDataAvailableForReading();
  std::lock_guard lock(mutex_);
  Queued queued = waiting_.empty() ? Queued::kFirst : Queued::kBehindOthers;
  if (waiting_.size() >= maxDatagrams_ || bytes_ + size > maxBytes_) {
    ++dropped_;
    ++unreported_;
    queued = Queued::kDropped;
  } else {
    bytes_ += size;
    waiting_.push_back(std::move(datagram));
  }
  if (unreported_ > 0) ReportDropsLocked(clock_());
  return queued;
}

std::optional<net::Datagram> DatagramBacklog::Pop() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  net::Datagram datagram = std::move(waiting_.front());
  waiting_.pop_front();
  bytes_ -= datagram.bytes.GetDataAvailableForReading();
  return datagram;
}

void DatagramBacklog::Clear() {
  std::lock_guard lock(mutex_);
  std::deque<net::Datagram>().swap(waiting_);
  bytes_ = 0;
}

size_t DatagramBacklog::GetWaitingCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

size_t DatagramBacklog::GetWaitingBytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

uint64_t DatagramBacklog::GetDroppedCount() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void DatagramBacklog::ReportDropsLocked(int64_t now) {
  if (lastReport_ && now - *lastReport_ < kDropLogInterval) return;
  ORSOLO_LOG(kWarning,
             "%s discovery dropped %llu datagrams since its last line about them: %zu (%zu bytes) were waiting to be "
             "handled.\n",
             method_.c_str(), static_cast<unsigned long long>(unreported_), waiting_.size(), bytes_);
  unreported_ = 0;
  lastReport_ = now;
}

}  // namespace corvane::orsolo
