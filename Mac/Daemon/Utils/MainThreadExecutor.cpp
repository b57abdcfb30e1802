/*
 * Takes jobs from other threads and runs them on one run loop. run_job hands the job to runloop_,
 * which calls back with a message number; post adds a loop block for that number, and the block
 * delivers it or parks it in paused_queue_. The pause state and the queue share mutex_, and the
 * resume that ends the last pause starts a chain of drain steps.
 */
#include "Mac/Daemon/Utils/MainThreadExecutor.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/runloop/RunLoop.h"

namespace {
constexpr const char* kTag = "MainThreadExecutor";
}  // namespace

std::shared_ptr<main_thread_executor_impl> main_thread_executor_impl::create(runloop::RunLoop& loop) {
  std::shared_ptr<main_thread_executor_impl> impl(new main_thread_executor_impl(loop));
  impl->initialize();
  return impl;
}

main_thread_executor_impl::~main_thread_executor_impl() = default;

// Kept out of the constructor because weak_from_this() is empty until a shared_ptr owns the
// object. The callback goes to the member runloop_, so a strong pointer in it would be a cycle.
void main_thread_executor_impl::initialize() {
  runloop_.use_weakref(weak_from_this());
  std::weak_ptr<main_thread_executor_impl> weak = weak_from_this();
  runloop_.start([weak](uint32_t message) {
    if (auto self = weak.lock()) self->post(message);
  });
}

void main_thread_executor_impl::run_job(vurov::job j) { runloop_.run_job(std::move(j)); }

void main_thread_executor_impl::perform(std::function<void()> block) { loop_.perform(std::move(block)); }

void main_thread_executor_impl::post(uint32_t message) {
  std::weak_ptr<main_thread_executor_impl> weak = weak_from_this();
  perform([weak, message] {
    auto self = weak.lock();
    if (!self) return;
    {
      // The flag is read when the block runs, not at hand-in, so a job handed in before a pause
      // but reached after it waits too.
      std::lock_guard<std::mutex> lock(self->mutex_);
      if (self->paused_) {
        self->paused_queue_.push_back(message);
        corv::trace(kTag, 3, "main_thread_executor %p received id %u, enqueued paused job, paused_count %d",
                    static_cast<void*>(self.get()), message, self->pause_count_);
        return;
      }
    }
    self->deliver(message);
  });
}

void main_thread_executor_impl::deliver(uint32_t message) { runloop_.call_from_runloop(message); }

void main_thread_executor_impl::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  corv::trace(kTag, 3, "main_thread_executor %p pause, pause_count was %d", static_cast<void*>(this), pause_count_);
  ++pause_count_;
  paused_ = true;
}

bool main_thread_executor_impl::resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    corv::trace(kTag, 3, "main_thread_executor %p resume, pause_count was %d", static_cast<void*>(this),
                pause_count_);
    if (pause_count_ <= 0) {
      corv::trace(kTag, 0, "main_thread_executor %p resume without a pause refused", static_cast<void*>(this));
      return false;
    }
    // paused_ stays true here until drain_step finds the queue empty; jobs arriving meanwhile line
    // up behind the older ones.
    if (--pause_count_ != 0) return true;
  }
  run_paused_jobs();
  return true;
}

void main_thread_executor_impl::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    corv::trace(kTag, 2, "main_thread_executor %p stop, %zu paused jobs", static_cast<void*>(this),
                paused_queue_.size());
    paused_queue_.clear();
  }
  // Called without mutex_, since the failing jobs run their work and that work may call back into
  // this object.
  runloop_.stop();
}

void main_thread_executor_impl::run_paused_jobs() {
  std::weak_ptr<main_thread_executor_impl> weak = weak_from_this();
  perform([weak] {
    if (auto self = weak.lock()) self->drain_step();
  });
}

void main_thread_executor_impl::drain_step() {
  uint32_t message = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new pause ends the chain here, and its resume starts another. With 1 and 2 queued, three
    // steps run: deliver 1, deliver 2, clear the flag.
    if (!paused_ || pause_count_ != 0) return;
    if (paused_queue_.empty()) {
      paused_ = false;
      return;
    }
    message = paused_queue_.front();
    paused_queue_.pop_front();
  }
  corv::trace(kTag, 3, "main_thread_executor %p dequeued paused job id %u", static_cast<void*>(this), message);
  deliver(message);
  run_paused_jobs();
}

int main_thread_executor_impl::pause_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pause_count_;
}

bool main_thread_executor_impl::paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

size_t main_thread_executor_impl::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_queue_.size();
}
