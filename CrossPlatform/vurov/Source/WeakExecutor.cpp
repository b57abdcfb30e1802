#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {

weak_executor_impl::weak_executor_impl(executor target, std::weak_ptr<void> owner)
    : target_(std::move(target)), owner_(std::move(owner)) {}

void weak_executor_impl::run_job(job j) {
  if (auto inv = j.get_invoker()) {
    auto previous = inv->extract();
    inv->inject(
        [previous, owner = owner_](job::invoker::work_type work) {
          std::shared_ptr<void> locked = owner.lock();
          if (!locked) throw executor_error(executor_errc::capture_expired);
          previous->run(std::move(work));
        },
        "weak_executor");
  }
  target_.run_job(std::move(j));
}

weak_executor::weak_executor(executor target, std::weak_ptr<void> owner)
    : safe_executor(std::make_shared<weak_executor_impl>(std::move(target), std::move(owner))) {}

}  // namespace vurov
