#include "CrossPlatform/vurov/Source/ChildExecutor.h"

namespace vurov {

child_executor_impl::child_executor_impl(safe_executor parent)
    : parent_(std::move(parent)), stopped_(std::make_shared<std::atomic<bool>>(false)) {}

void child_executor_impl::run_job(job j) {
  if (auto inv = j.get_invoker()) {
    auto previous = inv->extract();
    inv->inject(
        [previous, stopped = stopped_](job::invoker::work_type work) {
          if (stopped->load()) throw executor_error(executor_errc::job_queue_stopped);
          previous->run(std::move(work));
        },
        "child_executor");
  }
  parent_.run_job(std::move(j));
}

void child_executor_impl::stop() { stopped_->exchange(true); }

child_executor::child_executor(safe_executor parent)
    : safe_executor(std::make_shared<child_executor_impl>(std::move(parent))) {}

child_executor::~child_executor() { stop(); }

void child_executor::stop() { static_cast<child_executor_impl&>(*impl_).stop(); }

}  // namespace vurov
