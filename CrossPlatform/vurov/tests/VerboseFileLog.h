#pragma once
// Logging of the device library to the log file of a temporary HOME, at the most verbose
// level, for the life of the object; written() gives every log file's text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov::testing_support {

class VerboseFileLog {
 public:
  VerboseFileLog() {
    char pattern[] = "/tmp/report-trace-XXXXXX";
    home_ = ::mkdtemp(pattern);
    if (const char* previous = std::getenv("HOME")) previous_ = previous;
    ::setenv("HOME", home_.c_str(), 1);
    EnableLogging(true);
  }
  ~VerboseFileLog() {
    EnableLogging(false);
    if (previous_) ::setenv("HOME", previous_->c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  // Everything written to log files so far (the log thread is flushed and stopped).
  std::string written() {
    XLogShutdown();
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_))
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
      }
    return all;
  }

 private:
  std::filesystem::path home_;
  std::optional<std::string> previous_;
};

}  // namespace vurov::testing_support
