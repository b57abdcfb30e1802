#include "CrossPlatform/vurov/Source/ExecutorError.h"

#include <string>

namespace vurov {
namespace {

constexpr const char* kExecutorErrcNames[] = {
    "capture_expired",    // 1
    "invalid_executor",   // 2
    "job_queue_stopped",  // 3
};

}  // namespace

const char* executor_errc_name(const executor_errc& code) {
  int value = static_cast<int>(code);
  constexpr int count = static_cast<int>(std::size(kExecutorErrcNames));
  if (value < 1 || value > count) return "undefined";
  return kExecutorErrcNames[value - 1];
}

executor_error::executor_error(executor_errc code)
    : std::runtime_error(std::string("executor_error, ") + executor_errc_name(code)), code_(code) {}

}  // namespace vurov
