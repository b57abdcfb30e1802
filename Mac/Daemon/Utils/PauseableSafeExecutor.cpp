/*
 * Forwards pause, resume and stop to the implementation held in the base's impl_. The downcasts
 * hold because the constructor accepts only a main_thread_executor_impl.
 */
#include "Mac/Daemon/Utils/PauseableSafeExecutor.h"

#include <utility>

#include "Mac/Daemon/Utils/MainThreadExecutor.h"

pauseable_safe_executor::pauseable_safe_executor(std::shared_ptr<main_thread_executor_impl> impl)
    : vurov::safe_executor(std::move(impl)) {}

void pauseable_safe_executor::pause() const {
  // This copy keeps the implementation alive until the call returns.
  std::shared_ptr<vurov::IExecutor> keep = impl_;
  if (keep) static_cast<main_thread_executor_impl&>(*keep).pause();
}

bool pauseable_safe_executor::resume() const {
  std::shared_ptr<vurov::IExecutor> keep = impl_;
  return keep && static_cast<main_thread_executor_impl&>(*keep).resume();
}

void pauseable_safe_executor::stop() const {
  std::shared_ptr<vurov::IExecutor> keep = impl_;
  if (keep) static_cast<main_thread_executor_impl&>(*keep).stop();
}

// Null for a default-made handle; the pointer does not own the implementation.
main_thread_executor_impl* pauseable_safe_executor::impl() const {
  return static_cast<main_thread_executor_impl*>(impl_.get());
}
