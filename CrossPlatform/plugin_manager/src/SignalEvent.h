#pragma once
// An event one thread signals and another waits for, with a time limit; it stays signalled
// until reset.

#include <chrono>
#include <condition_variable>
#include <mutex>

class SignalEvent {
 public:
  void Signal();
  void Reset();
  // True when the event was (or became) signalled within `limit`.
  bool Wait(std::chrono::milliseconds limit);
  bool IsSignalled() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};
