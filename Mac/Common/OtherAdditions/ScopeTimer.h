#pragma once
// Measures how long a block took and writes "------- ScopeTimer(<name>) took <ms> [ms]"
// through the trace sink (tag "ScopeTimer", level 3) when the block is left.

#include <cstdint>
#include <functional>
#include <string>

class ScopeTimer {
 public:
  // A monotonic clock in nanoseconds; tests pass a fake one.
  using Clock = std::function<std::uint64_t()>;

  explicit ScopeTimer(std::string name, Clock clock = nullptr);
  ~ScopeTimer();
  ScopeTimer(const ScopeTimer&) = delete;
  ScopeTimer& operator=(const ScopeTimer&) = delete;

 private:
  Clock clock_;
  std::uint64_t start_;
  std::string name_;
};
