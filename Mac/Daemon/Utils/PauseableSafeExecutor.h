#pragma once
// The handle on the main-thread executor (MainThreadExecutor.h) that callers receive: a
// device-library executor that can also be paused, resumed and stopped. Every copy shares
// the one implementation it was made with; a default-made handle has none, and then its
// calls do nothing (resume answers false).

#include <memory>

#include "CrossPlatform/vurov/Source/Executor.h"

class main_thread_executor_impl;

class pauseable_safe_executor : public vurov::safe_executor {
 public:
  pauseable_safe_executor() = default;
  explicit pauseable_safe_executor(std::shared_ptr<main_thread_executor_impl> impl);

  void pause() const;
  bool resume() const;
  void stop() const;

  main_thread_executor_impl* impl() const;
};
