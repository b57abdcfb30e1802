#pragma once
// What the secret stores log (their tag, "secrets") while the object lives, line by line.

#include <cstddef>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "Platform/log/PlatformLog.h"

namespace secrets::testing {

class SecretsLog {
 public:
  SecretsLog() {
    platform_log::setSink([this](platform_log::Level, std::string_view tag, std::string_view message) {
      if (tag != "secrets") return;
      std::lock_guard lock(mutex_);
      text_ += std::string(message) + "\n";
    });
  }
  ~SecretsLog() { platform_log::setSink(nullptr); }
  SecretsLog(const SecretsLog&) = delete;
  SecretsLog& operator=(const SecretsLog&) = delete;

  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
  }
  // How often `text` stands in it.
  std::size_t count(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (std::size_t at = text_.find(text); at != std::string::npos; at = text_.find(text, at + 1)) ++n;
    return n;
  }
  // How many lines start with `start` and hold `part`.
  std::size_t linesWith(const std::string& start, const std::string& part) {
    std::lock_guard lock(mutex_);
    std::istringstream lines(text_);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);)
      n += line.rfind(start, 0) == 0 && line.find(part) != std::string::npos;
    return n;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

}  // namespace secrets::testing
