/*
 * Keeps each accepted job in a table under a message number and hands only that number to the
 * owner's post callback. run_job stores the job and posts its number, call_from_runloop takes the
 * job out again and executes it, and stop fails what is left. table_mutex_ guards the table and is
 * released before callbacks and jobs run, because these may come back into the executor. A weak
 * owner or a count of running posts can further limit when the callback is called.
 */
#include "CrossPlatform/vurov/Source/RunloopExecutor.h"

#include <exception>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

std::exception_ptr stopped_error() {
  return std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped));
}

}  // namespace

runloop_executor_impl::runloop_executor_impl() {
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p constructing", static_cast<void*>(this));
}

runloop_executor_impl::~runloop_executor_impl() {
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p destructing, %d in-flight",
              static_cast<void*>(this), static_cast<int>(pending_.size()));
}

void runloop_executor_impl::start(post_callback post) {
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p start", static_cast<void*>(this));
  std::lock_guard<std::mutex> lock(table_mutex_);
  // An empty callback, or a second start without reuse in between, is ignored.
  if (started_ || !post) return;
  post_ = std::move(post);
  started_ = true;
}

void runloop_executor_impl::run_job(job j) {
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p run_job", static_cast<void*>(this));
  auto pending = std::make_shared<job>(std::move(j));
  uint32_t message = 0;
  post_callback callback;
  {
    std::unique_lock<std::mutex> lock(table_mutex_);
    if (!started_ || stopped_) {
      lock.unlock();
      VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p failing job", static_cast<void*>(this));
      pending->fail(stopped_error());
      return;
    }
    // The job enters the table before its number is posted, since the target thread may deliver
    // the number before post returns. The first job gets 0, the next one 1.
    message = next_message_++;
    pending_[message] = pending;
    callback = post_;
  }
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p sending message %d", static_cast<void*>(this),
              static_cast<int>(message));
  post(callback, message);
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p run_job exit", static_cast<void*>(this));
}

void runloop_executor_impl::post(const post_callback& callback, uint32_t message) {
  if (refcount_mode_) {
    {
      std::lock_guard<std::mutex> lock(counter_.mutex);
      if (counter_.closed) return;
      ++counter_.in_progress;
    }
    // The count drops in a destructor, so a callback that throws cannot leave stop waiting for
    // good.
    struct Release {
      reference_counter& counter;
      ~Release() {
        bool idle;
        {
          std::lock_guard<std::mutex> lock(counter.mutex);
          idle = --counter.in_progress == 0;
        }
        if (idle) counter.idle.notify_all();
      }
    } release{counter_};
    callback(message);
  } else if (weakref_mode_) {
    // The locked pointer keeps the owner alive during the callback. Once the owner is gone nothing
    // is posted, and the job stays in the table until stop fails it.
    std::shared_ptr<void> owner = owner_.lock();
    if (!owner) return;
    callback(message);
  } else {
    callback(message);
  }
}

void runloop_executor_impl::call_from_runloop(uint32_t message) {
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p call_from_runloop message %d",
              static_cast<void*>(this), static_cast<int>(message));
  std::shared_ptr<job> pending;
  {
    std::unique_lock<std::mutex> lock(table_mutex_);
    if (stopped_) return;
    auto found = pending_.find(message);
    if (found == pending_.end()) {
      lock.unlock();
      VUROV_TRACE("Untagged", runtime_log::kError, "runloop_executor %p job not found for message %d",
                  static_cast<void*>(this), static_cast<int>(message));
      return;
    }
    // Removing the entry under the lock lets a number run its job at most once; a repeated
    // delivery ends in the not-found branch above.
    pending = std::move(found->second);
    pending_.erase(found);
  }
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p call_from_runloop message %d running job",
              static_cast<void*>(this), static_cast<int>(message));
  pending->execute();
  VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p call_from_runloop message %d exit",
              static_cast<void*>(this), static_cast<int>(message));
}

void runloop_executor_impl::stop() {
  std::map<uint32_t, std::shared_ptr<job>> taken;
  {
    std::lock_guard<std::mutex> lock(table_mutex_);
    VUROV_TRACE("Untagged", runtime_log::kInfo, "runloop_executor %p stopping with %d messages inflight",
                static_cast<void*>(this), static_cast<int>(pending_.size()));
    // Flag and swap share one lock, so a job is either in the table and taken here, or run_job
    // sees stopped_ and fails it.
    stopped_ = true;
    taken.swap(pending_);
  }
  if (refcount_mode_) {
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "runloop executor %p refcount waiting", static_cast<void*>(this));
    std::unique_lock<std::mutex> lock(counter_.mutex);
    // Waits out the post calls still inside the callback, then closes the counter under the same
    // lock so that none slips in between. In this mode stop must not be called from within the
    // callback, as it would wait for itself.
    counter_.idle.wait(lock, [this] { return counter_.in_progress == 0; });
    counter_.closed = true;
    lock.unlock();
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "runloop executor %p refcount done", static_cast<void*>(this));
  }
  for (auto& [message, pending] : taken) pending->fail(stopped_error());
}

void runloop_executor_impl::use_weakref(std::weak_ptr<void> owner) {
  owner_ = std::move(owner);
  weakref_mode_ = true;
}

void runloop_executor_impl::use_refcount() { refcount_mode_ = true; }

// next_message_ keeps counting, so a late number from before the reuse finds no job rather than a
// new one.
void runloop_executor_impl::reuse() {
  std::lock_guard<std::mutex> lock(table_mutex_);
  started_ = false;
  stopped_ = false;
  weakref_mode_ = false;
  refcount_mode_ = false;
  post_ = nullptr;
  owner_.reset();
}

runloop_executor::runloop_executor() : safe_executor(std::make_shared<runloop_executor_impl>()) {}

runloop_executor::~runloop_executor() { stop(); }

}  // namespace vurov
