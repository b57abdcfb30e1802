#pragma once
// The shared state of a future and its promise: the outcome, the threads waiting for it,
// the continuations waiting to be dispatched, the registration of future handles for the
// unobserved-result report, guard words, and the deadlock-detection and log records.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/FutureError.h"

namespace vurov {

class future_shared_state_void {
 public:
  future_shared_state_void();
  virtual ~future_shared_state_void();
  future_shared_state_void(const future_shared_state_void&) = delete;
  future_shared_state_void& operator=(const future_shared_state_void&) = delete;

  // Registration of future handles; the last one gone reports an unobserved result.
  void future_added();
  void future_removed();

  void set_parent(std::shared_ptr<future_shared_state_void> parent);

  // Completion with success, no outcome, or an exception. Completing a ready state throws
  // `promise_already_satisfied` and leaves the outcome unchanged.
  void set_value();
  void make_ready();
  void set_exception(std::exception_ptr error);

  void wait();
  // Waits, marks the result observed and rethrows a stored exception.
  void get();
  void ignore();
  bool is_ready();

  // Registers a continuation; dispatches it at once when the state is already ready.
  void add_callback(std::function<void()> callable, std::shared_ptr<job::invoker> inv,
                    std::string name, executor exec, bool has_weak_owner,
                    std::weak_ptr<void> weak_owner);

  // Deadlock detection (only used while executor::g_deadlock_detection is on).
  void deadlock_check();
  void add_blocked_executor(const std::set<executor>& executors);
  void add_required_executor(const executor& exec);
  void add_required_executor(const std::set<executor>& executors);
  std::set<executor> get_required();

  // The debugging log (only filled while executor::g_future_logging is on). While it is
  // off, a call costs one test of the switch and builds no text.
  void future_log(const std::string& text);
  void future_log(const char* text) {
    if (executor::g_future_logging) append_future_log(text);
  }
  std::vector<std::string> future_log_entries();

  // Stops the process when a guard word was overwritten.
  void detect_memory_overwrite();

 protected:
  using store_outcome = std::function<void()>;
  // Runs `store` under the lock while the state is not yet ready, then completes it.
  void complete(const store_outcome& store);

  static constexpr uint32_t kFrontGuard = 0x12344321;
  static constexpr uint32_t kBackGuard = 0xABCDDCBA;
  static constexpr uint32_t kDeadMark = 0xDEADBEEF;

  const uint32_t front_guard_reference_ = kFrontGuard;
  const uint32_t back_guard_reference_ = kBackGuard;
  const uint32_t dead_mark_ = kDeadMark;
  volatile uint32_t front_guard_ = kFrontGuard;

 private:
  bool guards_intact() const;
  void append_future_log(const char* text);

  std::mutex mutex_;
  bool ready_ = false;
  std::exception_ptr exception_;
  std::string exception_description_;
  std::list<std::pair<std::function<void()>, std::string>> callbacks_;
  std::condition_variable ready_condition_;
  std::atomic<bool> observed_{false};
  std::shared_ptr<future_shared_state_void> parent_;
  std::atomic<int32_t> observers_{0};
  std::vector<std::string> future_log_;
  std::set<executor> required_;
  std::set<executor> blocked_;

 protected:
  volatile uint32_t back_guard_ = kBackGuard;
};

template <class T>
class future_shared_state : public future_shared_state_void {
 public:
  using future_shared_state_void::make_ready;

  // Completes the state with a value.
  void make_ready(T value) {
    complete([this, &value] { value_ = std::move(value); });
  }

  // Waits, marks observed, rethrows a stored exception, else the value inside the state.
  T& get_value() {
    get();
    return value_;
  }

 private:
  T value_{};
};

// The state of the continuation running on this thread, or null.
inline thread_local future_shared_state_void* tl_continuation_promise_shared_state = nullptr;

}  // namespace vurov
