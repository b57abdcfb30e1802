#pragma once
// Errors of futures and promises.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vurov {

enum class future_errc : int32_t {
  broken_promise = 1,
  future_already_retrieved = 2,
  promise_already_satisfied = 3,
  no_state = 4,
  will_deadlock = 5,
  unobserved_result = 6,
  must_not_wait = 7,
};

// The kind's name, or "undefined".
const char* future_errc_name(future_errc code);

class future_error : public std::logic_error {
 public:
  // Message "future_error, <name>".
  explicit future_error(future_errc code);
  // Message "<name>, <text>".
  future_error(future_errc code, const std::string& text);
  future_errc code() const { return code_; }

 private:
  future_errc code_;
};

// Traces the error; stops the process when the abort switch is on, else throws it.
[[noreturn]] void throw_future_err(future_errc code, const std::string& text);
[[noreturn]] void throw_future_err_no_state(const std::string& text);
[[noreturn]] void throw_future_err_will_deadlock(const std::string& text);
[[noreturn]] void throw_future_err_must_not_wait(const std::string& text);
[[noreturn]] void throw_future_err_unobserved_result(const std::string& text);

}  // namespace vurov
