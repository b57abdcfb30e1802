#pragma once
// An executor layered over a target that refuses every job whose work runs after its
// owner object is gone, and keeps the owner alive while the work runs.

#include <memory>

#include "CrossPlatform/vurov/Source/Executor.h"

namespace vurov {

class weak_executor_impl : public IExecutor {
 public:
  weak_executor_impl(executor target, std::weak_ptr<void> owner);
  void run_job(job j) override;

 private:
  executor target_;
  std::weak_ptr<void> owner_;
};

class weak_executor : public safe_executor {
 public:
  weak_executor(executor target, std::weak_ptr<void> owner);
};

}  // namespace vurov
