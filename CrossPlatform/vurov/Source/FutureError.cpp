#include "CrossPlatform/vurov/Source/FutureError.h"

#include <cstdlib>
#include <iterator>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kFutureErrcNames[] = {
    "broken_promise",             // 1
    "future_already_retrieved",   // 2
    "promise_already_satisfied",  // 3
    "no_state",                   // 4
    "will_deadlock",              // 5
    "unobserved_result",          // 6
    "must_not_wait",              // 7
};

}  // namespace

const char* future_errc_name(future_errc code) {
  int value = static_cast<int>(code);
  if (value < 1 || value > static_cast<int>(std::size(kFutureErrcNames))) return "undefined";
  return kFutureErrcNames[value - 1];
}

future_error::future_error(future_errc code)
    : std::logic_error(std::string("future_error, ") + future_errc_name(code)), code_(code) {}

future_error::future_error(future_errc code, const std::string& text)
    : std::logic_error(std::string(future_errc_name(code)) + ", " + text), code_(code) {}

void throw_future_err(future_errc code, const std::string& text) {
  VUROV_TRACE("Untagged", runtime_log::kError, "throw_future_err: %d, %s", static_cast<int>(code),
              text.c_str());
  if (executor::g_abort_on_logic_error) {
    runtime_log::shutdown();
    std::abort();
  }
  throw future_error(code, text);
}

void throw_future_err_no_state(const std::string& text) { throw_future_err(future_errc::no_state, text); }
void throw_future_err_will_deadlock(const std::string& text) {
  throw_future_err(future_errc::will_deadlock, text);
}
void throw_future_err_must_not_wait(const std::string& text) {
  throw_future_err(future_errc::must_not_wait, text);
}
void throw_future_err_unobserved_result(const std::string& text) {
  throw_future_err(future_errc::unobserved_result, text);
}

}  // namespace vurov
