#pragma once
// The datagrams waiting for a discovery method's worker: the I/O thread queues what its
// socket receives, the worker takes them one after another, oldest first. At most
// kMaxDatagrams wait, of kMaxBytes in all (an announcement is a few hundred bytes, so
// hundreds of hosts' fit); one that arrives beyond is dropped unlooked at. Nobody can
// tell a datagram worth handling from one that is not before trying every device's keys
// on it, so a flood faster than the worker costs no more memory than that, and the
// backlog holds nothing once the worker has caught up.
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
  static constexpr size_t kMaxDatagrams = 1024;
  static constexpr size_t kMaxBytes = 1024 * 1024;
  static constexpr int64_t kDropLogInterval = 60;

  // Seconds, as the host counts them.
  using Clock = std::function<int64_t()>;

  // `method` names the discovery method in the drop line.
  DatagramBacklog(std::string method, Clock clock, size_t maxDatagrams = kMaxDatagrams, size_t maxBytes = kMaxBytes);

  enum class Queued {
    kFirst,         // none waited: the worker is to be told
    kBehindOthers,  // the worker has some still to take
    kDropped,       // it did not fit
  };
  Queued Push(net::Datagram datagram);
  // The datagram waiting longest; none when none waits.
  std::optional<net::Datagram> Pop();
  // Lets every waiting datagram go (the method's end).
  void Clear();

  size_t GetWaitingCount() const;
  size_t GetWaitingBytes() const;
  // Since the start.
  uint64_t GetDroppedCount() const;

 private:
  // mutex_ held.
  void ReportDropsLocked(int64_t now);

  const std::string method_;
  const Clock clock_;
  const size_t maxDatagrams_;
  const size_t maxBytes_;
  mutable std::mutex mutex_;
  std::deque<net::Datagram> waiting_;
  size_t bytes_ = 0;
  uint64_t dropped_ = 0;
  // Dropped since the last line, and when that was.
  uint64_t unreported_ = 0;
  std::optional<int64_t> lastReport_;
};

}  // namespace corvane::orsolo
