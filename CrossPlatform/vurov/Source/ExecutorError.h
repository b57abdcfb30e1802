#pragma once
// The refusal of a job by an executor.

#include <stdexcept>

namespace vurov {

enum class executor_errc : int {
  capture_expired = 1,
  invalid_executor = 2,
  job_queue_stopped = 3,
};

// "capture_expired", "invalid_executor", "job_queue_stopped", or "undefined".
const char* executor_errc_name(const executor_errc& code);

class executor_error : public std::runtime_error {
 public:
  explicit executor_error(executor_errc code);
  executor_errc code() const { return code_; }

 private:
  executor_errc code_;
};

}  // namespace vurov
