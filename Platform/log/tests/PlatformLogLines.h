#pragma once
// The platform log's lines while a test runs: the sink is set while the object lives and
// taken off with it. Lines may come from any thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/log/PlatformLog.h"

namespace platform_log::testing {

class PlatformLogLines {
 public:
  PlatformLogLines() {
    setSink([this](Level, std::string_view, std::string_view message) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(message);
    });
  }
  ~PlatformLogLines() { setSink(nullptr); }
  PlatformLogLines(const PlatformLogLines&) = delete;
  PlatformLogLines& operator=(const PlatformLogLines&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace platform_log::testing
