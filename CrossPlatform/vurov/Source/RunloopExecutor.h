#pragma once
// An executor that runs jobs on a thread the library does not own, typically a main
// thread with its run loop. Its owner gives it a post callback that arranges for a
// message number to be delivered on the target thread, and calls call_from_runloop there
// with each delivered number. Stopping fails every job not yet delivered.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/Executor.h"

namespace vurov {

// Counts the post calls in progress; once closed, no post call begins.
struct reference_counter {
  std::mutex mutex;
  std::condition_variable idle;
  uint32_t in_progress = 0;
  bool closed = false;
};

class runloop_executor_impl : public IExecutor, public std::enable_shared_from_this<runloop_executor_impl> {
 public:
  using post_callback = std::function<void(uint32_t message)>;

  runloop_executor_impl();
  ~runloop_executor_impl() override;

  void start(post_callback post);
  void run_job(job j) override;
  void call_from_runloop(uint32_t message);
  void stop();

  void use_weakref(std::weak_ptr<void> owner);
  void use_refcount();
  void reuse();

 private:
  void post(const post_callback& callback, uint32_t message);

  bool started_ = false;
  bool stopped_ = false;
  post_callback post_;
  bool weakref_mode_ = false;
  std::weak_ptr<void> owner_;
  bool refcount_mode_ = false;
  reference_counter counter_;
  std::mutex table_mutex_;
  uint32_t next_message_ = 0;
  std::map<uint32_t, std::shared_ptr<job>> pending_;
};

class runloop_executor : public safe_executor {
 public:
  runloop_executor();
  ~runloop_executor() override;
  runloop_executor(const runloop_executor&) = delete;
  runloop_executor& operator=(const runloop_executor&) = delete;

  void start(runloop_executor_impl::post_callback post) { impl().start(std::move(post)); }
  void call_from_runloop(uint32_t message) { impl().call_from_runloop(message); }
  void stop() { impl().stop(); }
  void use_weakref(std::weak_ptr<void> owner) { impl().use_weakref(std::move(owner)); }
  void weakref(std::weak_ptr<void> owner) { impl().use_weakref(std::move(owner)); }
  void use_refcount() { impl().use_refcount(); }
  void reuse() { impl().reuse(); }

 private:
  runloop_executor_impl& impl() const { return static_cast<runloop_executor_impl&>(*impl_); }
};

}  // namespace vurov
