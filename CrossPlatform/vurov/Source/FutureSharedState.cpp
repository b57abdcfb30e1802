#include "CrossPlatform/vurov/Source/FutureSharedState.h"

#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "CrossPlatform/vurov/Source/CooperativeWait.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

executor_error capture_expired_error() { return executor_error(executor_errc::capture_expired); }

}  // namespace

future_shared_state_void::future_shared_state_void() = default;

future_shared_state_void::~future_shared_state_void() {
  detect_memory_overwrite();
  front_guard_ = dead_mark_;
  back_guard_ = dead_mark_;
}

bool future_shared_state_void::guards_intact() const {
  return front_guard_ == front_guard_reference_ && back_guard_ == back_guard_reference_;
}

void future_shared_state_void::detect_memory_overwrite() {
  if (guards_intact()) return;
  VUROV_TRACE("Untagged", runtime_log::kError, "Detected heap corruption");
  runtime_log::shutdown();
  std::abort();
}

void future_shared_state_void::future_added() {
  detect_memory_overwrite();
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.fetch_add(1);
}

void future_shared_state_void::future_removed() {
  detect_memory_overwrite();
  std::lock_guard<std::mutex> lock(mutex_);
  int32_t remaining = observers_.fetch_sub(1) - 1;
  if (std::uncaught_exceptions() > 0) {
    VUROV_TRACE("Untagged", runtime_log::kInfo,
                "future %p considered observed due to destruction by exception", static_cast<void*>(this));
    observed_ = true;
  }
  if (remaining == 0 && !observed_) {
    VUROV_TRACE("Untagged", runtime_log::kError, "future %p unobserved", static_cast<void*>(this));
    if (executor::g_abort_on_logic_error) {
      throw_future_err_unobserved_result("Future being destructed without prior get() or ignore() call");
    }
    observed_ = true;
  }
}

void future_shared_state_void::set_parent(std::shared_ptr<future_shared_state_void> parent) {
  std::shared_ptr<future_shared_state_void> previous;
  std::lock_guard<std::mutex> lock(mutex_);
  if (ready_) return;
  previous = std::move(parent_);  // released after the lock, below
  parent_ = std::move(parent);
}

void future_shared_state_void::set_value() {
  future_log("set_value");
  make_ready();
}

void future_shared_state_void::make_ready() { complete(nullptr); }

void future_shared_state_void::complete(const store_outcome& store) {
  future_log("make_ready");
  detect_memory_overwrite();
  std::list<std::pair<std::function<void()>, std::string>> taken;
  std::shared_ptr<future_shared_state_void> parent;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_) {
      lock.unlock();
      throw future_error(future_errc::promise_already_satisfied);
    }
    if (store) store();
    ready_ = true;
    parent = std::move(parent_);
    taken.swap(callbacks_);
  }
  ready_condition_.notify_all();
  for (auto& [callback, name] : taken) {
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p make_ready, enter callback (%s)",
                static_cast<void*>(this), name.c_str());
    try {
      callback();
    } catch (...) {
      VUROV_TRACE("Untagged", runtime_log::kError, "packaged continuation threw exception");
    }
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p make_ready, exit callback (%s)",
                static_cast<void*>(this), name.c_str());
  }
}

void future_shared_state_void::set_exception(std::exception_ptr error) {
  future_log("set_exception");
  std::string description;
  try {
    if (error) std::rethrow_exception(error);
    description = "not std::exception";
  } catch (const std::exception& e) {
    description = type_name(typeid(e));
    if (e.what() != nullptr) {
      description += ", ";
      description += e.what();
    }
  } catch (...) {
    description = "not std::exception";
  }
  if (description == "not std::exception") {
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p set_exception", static_cast<void*>(this));
  } else {
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p set_exception %s", static_cast<void*>(this),
                description.c_str());
  }
  complete([this, &error, &description] {
    exception_ = error;
    exception_description_ = std::move(description);
  });
}

void future_shared_state_void::wait() {
  future_log("wait");
  if (cooperative_waiter* waiter = current_cooperative_waiter()) {
    // The thread is given back while the state is not ready; the completion calls the
    // waiter's waker among the continuations (on the completing thread).
    for (;;) {
      std::function<void()> wake = waiter->make_waker();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ready_) return;
        callbacks_.emplace_back(std::move(wake), "cooperative wait");
      }
      try {
        waiter->suspend();
      } catch (...) {
        // Abandoned: the caller has given the result up, which is no unobserved result.
        observed_ = true;
        throw;
      }
    }
  }
  auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  ready_condition_.wait(lock, [this] { return ready_; });
  auto waited = std::chrono::steady_clock::now() - start;
  if (waited >= std::chrono::milliseconds(20)) {
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p waited %d milliseconds for completion (delay)",
                static_cast<void*>(this),
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  }
}

void future_shared_state_void::get() {
  future_log("get");
  wait();
  observed_ = true;
  if (!exception_) return;
  if (cooperative_waiter* waiter = current_cooperative_waiter()) waiter->observe_failure(exception_);
  std::rethrow_exception(exception_);
}

void future_shared_state_void::ignore() {
  future_log("ignore");
  observed_ = true;
}

bool future_shared_state_void::is_ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_;
}

void future_shared_state_void::add_callback(std::function<void()> callable,
                                            std::shared_ptr<job::invoker> inv, std::string name,
                                            executor exec, bool has_weak_owner,
                                            std::weak_ptr<void> weak_owner) {
  if (executor::g_future_logging) future_log("add_callback enter, " + name);
  if (has_weak_owner) {
    auto previous = inv->extract();
    inv->inject(
        [previous, weak_owner](job::invoker::work_type work) {
          std::shared_ptr<void> owner = weak_owner.lock();
          if (!owner) throw capture_expired_error();
          previous->run(std::move(work));
        },
        "future_weakref");
  }
  if (!exec) exec = thread_pool();
  auto dispatcher = [callable = std::move(callable), exec, name, inv] {
    exec.run_job(job(callable, inv, name));
  };

  detect_memory_overwrite();
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ready_) {
    callbacks_.emplace_back(std::move(dispatcher), name);
    lock.unlock();
  } else {
    lock.unlock();
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p add_callback, already ready so executing it (%s)",
                static_cast<void*>(this), name.c_str());
    try {
      dispatcher();
    } catch (...) {
      VUROV_TRACE("Untagged", runtime_log::kError, "packaged continuation threw exception");
    }
    VUROV_TRACE("Untagged", runtime_log::kInfo, "future %p add_callback, done executing callback (%s)",
                static_cast<void*>(this), name.c_str());
  }
  if (executor::g_future_logging) future_log("add_callback exit, " + name);
}

void future_shared_state_void::deadlock_check() {
  if (tl_must_not_block) {
    throw_future_err_must_not_wait("vurov waiting in context which must not block");
  }
  if (!tl_single_threaded_executor.empty()) {
    add_blocked_executor(tl_single_threaded_executor);
    if (tl_continuation_promise_shared_state != nullptr) {
      tl_continuation_promise_shared_state->add_required_executor(get_required());
    }
  }
}

void future_shared_state_void::add_blocked_executor(const std::set<executor>& executors) {
  if (executors.empty()) return;
  detect_memory_overwrite();
  std::shared_ptr<future_shared_state_void> parent;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    blocked_.insert(executors.begin(), executors.end());
    for (const auto& required : required_) {
      if (blocked_.count(required) != 0) {
        lock.unlock();
        throw_future_err_will_deadlock("blocking the executor required to complete continuation, will deadlock");
      }
    }
    parent = parent_;
  }
  if (parent) parent->add_blocked_executor(executors);
}

void future_shared_state_void::add_required_executor(const executor& exec) {
  if (!exec) return;
  detect_memory_overwrite();
  std::unique_lock<std::mutex> lock(mutex_);
  required_.insert(exec);
  if (blocked_.count(exec) != 0) {
    lock.unlock();
    throw_future_err_will_deadlock("executor required to complete continuation is blocked, will deadlock");
  }
}

void future_shared_state_void::add_required_executor(const std::set<executor>& executors) {
  for (const auto& exec : executors) add_required_executor(exec);
}

std::set<executor> future_shared_state_void::get_required() {
  detect_memory_overwrite();
  std::lock_guard<std::mutex> lock(mutex_);
  return required_;
}

void future_shared_state_void::future_log(const std::string& text) {
  if (executor::g_future_logging) append_future_log(text.c_str());
}

void future_shared_state_void::append_future_log(const char* text) {
  detect_memory_overwrite();
  std::lock_guard<std::mutex> lock(mutex_);
  std::string entry = std::string(text) + ", count=" + std::to_string(observers_.load());
  if (std::uncaught_exceptions() > 0) entry += "exception";
  future_log_.push_back(std::move(entry));
}

std::vector<std::string> future_shared_state_void::future_log_entries() {
  std::lock_guard<std::mutex> lock(mutex_);
  return future_log_;
}

}  // namespace vurov
