#pragma once
// The datagrams waiting for a discovery method's worker: the I/O thread queues what its
// socket receives, the worker takes them one after another. Nobody can tell a datagram
// worth handling from one that is not before trying every device's keys on it, so the
// backlog is bounded: a flood faster than the worker costs no more memory than the bound,
// and the backlog holds nothing once the worker has caught up.
//
// The bound is split in two shares, each with its own queue, oldest first: one for the
// datagrams from the addresses the host's peers were met at (MemberAddresses), one for
// those from anywhere else. A share holds at most its number of datagrams and of bytes (an
// announcement is a few hundred bytes, so hundreds of hosts' fit); one that arrives beyond
// is dropped unlooked at. While both shares hold some, the worker takes from each in turn,
// so a flood from other addresses neither keeps a peer's datagrams out nor makes them wait
// behind it.
//
// Drops are counted and said in one warning line a minute at most: the first at once, and
// then, once a minute has passed, with the next datagram that arrives, how many were
// dropped since the line before.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/net/Datagrams.h"

namespace corvane::orsolo {

class DatagramBacklog {
 public:
  struct Bounds {
    size_t datagrams;
    size_t bytes;
  };
  // A megabyte and 1,024 datagrams in all, an eighth of them the members'.
  static constexpr Bounds kOthersBounds{896, 896 * 1024};
  static constexpr Bounds kMembersBounds{128, 128 * 1024};
  static constexpr int64_t kDropLogInterval = 60;

  // Seconds, as the host counts them.
  using Clock = std::function<int64_t()>;

  // Where a datagram came from: the share it waits in.
  enum class From {
    kElsewhere,
    kMember,  // an address a peer of the host was met at
  };

  // `method` names the discovery method in the drop line.
  DatagramBacklog(std::string method, Clock clock, Bounds others = kOthersBounds, Bounds members = kMembersBounds);

  enum class Queued {
    kFirst,         // none waited: the worker is to be told
    kBehindOthers,  // the worker has some still to take
    kDropped,       // it did not fit
  };
  Queued Push(net::Datagram datagram, From from = From::kElsewhere);
  // The datagram waiting longest in the share whose turn it is (the other one when that
  // holds none); none when none waits.
  std::optional<net::Datagram> Pop();
  // Lets every waiting datagram go (the method's end).
  void Clear();

  // Of both shares.
  size_t GetWaitingCount() const;
  size_t GetWaitingBytes() const;
  // Since the start.
  uint64_t GetDroppedCount() const;

 private:
  struct Share {
    Bounds bounds;
    std::deque<net::Datagram> waiting;
    size_t bytes = 0;
  };

  // mutex_ held.
  void ReportDropsLocked(int64_t now);
  size_t WaitingCountLocked() const;
  size_t WaitingBytesLocked() const;

  const std::string method_;
  const Clock clock_;
  mutable std::mutex mutex_;
  // By From.
  Share shares_[2];
  // The share the next Pop takes from when both hold some.
  size_t turn_ = 0;
  uint64_t dropped_ = 0;
  // Dropped since the last line, and when that was.
  uint64_t unreported_ = 0;
  std::optional<int64_t> lastReport_;
};

}  // namespace corvane::orsolo
