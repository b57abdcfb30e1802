#pragma once
// The floor of a latency benchmark: threads that pass a token along a fixed route, each
// hop one mutex-and-condition-variable hand-off as library threads make them, and back
// to the caller. A trip has the same number of thread hand-offs as the path it stands
// beside and none of the library's work, so the path's latency divided by the trip's,
// both measured in the same run, says what the library adds on a machine of any load.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corv::bench {

class HandOffChain {
 public:
  // `route`: the stations (numbered from 0) the token visits in order after leaving the
  // caller; it comes back to the caller from the last one. A route of n stops makes
  // n + 1 hand-offs.
  explicit HandOffChain(std::vector<int> route) : HandOffChain(std::move(route), {}) {}
  // `hold`: how long the station at each stop of the route keeps the token before passing
  // it on (a device's answer time); missing entries hold nothing.
  HandOffChain(std::vector<int> route, std::vector<std::chrono::microseconds> hold)
      : route_(std::move(route)), hold_(std::move(hold)) {
    hold_.resize(route_.size(), std::chrono::microseconds(0));
    int stations = 0;
    for (int station : route_) stations = std::max(stations, station + 1);
    for (int i = 0; i < stations; ++i) mailboxes_.push_back(std::make_unique<Mailbox>());
    for (int i = 0; i < stations; ++i) threads_.emplace_back([this, i] { serve(i); });
  }
  ~HandOffChain() {
    for (auto& box : mailboxes_) box->post(kStop);
    for (auto& thread : threads_) thread.join();
  }
  HandOffChain(const HandOffChain&) = delete;
  HandOffChain& operator=(const HandOffChain&) = delete;

  // One trip along the route and back; returns its duration.
  std::chrono::steady_clock::duration trip() {
    const auto start = std::chrono::steady_clock::now();
    mailboxes_[route_.front()]->post(0);
    caller_.take();
    return std::chrono::steady_clock::now() - start;
  }

 private:
  static constexpr std::size_t kStop = static_cast<std::size_t>(-1);

  class Mailbox {
   public:
    void post(std::size_t hop) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        hop_ = hop;
        full_ = true;
      }
      arrived_.notify_one();
    }
    std::size_t take() {
      std::unique_lock<std::mutex> lock(mutex_);
      arrived_.wait(lock, [this] { return full_; });
      full_ = false;
      return hop_;
    }

   private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t hop_ = 0;
    bool full_ = false;
  };

  void serve(int station) {
    for (;;) {
      const std::size_t hop = mailboxes_[station]->take();
      if (hop == kStop) return;
      if (hold_[hop].count() > 0) std::this_thread::sleep_for(hold_[hop]);
      const std::size_t next = hop + 1;
      if (next == route_.size()) {
        caller_.post(next);
      } else {
        mailboxes_[route_[next]]->post(next);
      }
    }
  }

  std::vector<int> route_;
  std::vector<std::chrono::microseconds> hold_;
  std::vector<std::unique_ptr<Mailbox>> mailboxes_;
  Mailbox caller_;
  std::vector<std::thread> threads_;
};

}  // namespace corv::bench
