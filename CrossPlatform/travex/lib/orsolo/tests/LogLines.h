#pragma once
// The layer's log as the tests read it.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo::testing {

// The layer's log lines as a test sees them, "<level> <text>".
class LogLines final : public LayerLog::Sink {
 public:
  void Write(LayerLog::Level level, const char*, const char*, unsigned, const std::string& text) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::to_string(level) + " " + text);
  }
  size_t Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace corvane::orsolo::testing
