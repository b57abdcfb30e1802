#include "CrossPlatform/travex/lib/orsolo/src/DatagramBacklog.h"

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

DatagramBacklog::DatagramBacklog(std::string method, Clock clock, Bounds others, Bounds members)
    : method_(std::move(method)), clock_(std::move(clock)), shares_{{others, {}, 0}, {members, {}, 0}} {}

DatagramBacklog::Queued DatagramBacklog::Push(net::Datagram datagram, From from) {
  const size_t size = datagram.bytes.GetDataAvailableForReading();
  std::lock_guard lock(mutex_);
  Queued queued = WaitingCountLocked() == 0 ? Queued::kFirst : Queued::kBehindOthers;
  Share& share = shares_[static_cast<size_t>(from)];
  if (share.waiting.size() >= share.bounds.datagrams || share.bytes + size > share.bounds.bytes) {
    ++dropped_;
    ++unreported_;
    queued = Queued::kDropped;
  } else {
    share.bytes += size;
    share.waiting.push_back(std::move(datagram));
  }
  if (unreported_ > 0) ReportDropsLocked(clock_());
  return queued;
}

std::optional<net::Datagram> DatagramBacklog::Pop() {
  std::lock_guard lock(mutex_);
  if (shares_[turn_].waiting.empty()) turn_ = 1 - turn_;
  Share& share = shares_[turn_];
  if (share.waiting.empty()) return std::nullopt;
  net::Datagram datagram = std::move(share.waiting.front());
  share.waiting.pop_front();
  share.bytes -= datagram.bytes.GetDataAvailableForReading();
  turn_ = 1 - turn_;
  return datagram;
}

void DatagramBacklog::Clear() {
  std::lock_guard lock(mutex_);
  for (Share& share : shares_) {
    std::deque<net::Datagram>().swap(share.waiting);
    share.bytes = 0;
  }
}

size_t DatagramBacklog::GetWaitingCount() const {
  std::lock_guard lock(mutex_);
  return WaitingCountLocked();
}

size_t DatagramBacklog::GetWaitingBytes() const {
  std::lock_guard lock(mutex_);
  return WaitingBytesLocked();
}

size_t DatagramBacklog::WaitingCountLocked() const { return shares_[0].waiting.size() + shares_[1].waiting.size(); }

size_t DatagramBacklog::WaitingBytesLocked() const { return shares_[0].bytes + shares_[1].bytes; }

uint64_t DatagramBacklog::GetDroppedCount() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void DatagramBacklog::ReportDropsLocked(int64_t now) {
  if (lastReport_ && now - *lastReport_ < kDropLogInterval) return;
  ORSOLO_LOG(kWarning,
             "%s discovery dropped %llu datagrams since its last line about them: %zu (%zu bytes) were waiting to be "
             "handled.\n",
             method_.c_str(), static_cast<unsigned long long>(unreported_), WaitingCountLocked(), WaitingBytesLocked());
  unreported_ = 0;
  lastReport_ = now;
}

}  // namespace corvane::orsolo
