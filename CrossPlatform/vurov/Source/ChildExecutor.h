#pragma once
// An executor layered over a parent that refuses every job whose work runs after it has
// been stopped (by `stop` or by the destruction of the child_executor object).

#include <atomic>
#include <memory>

#include "CrossPlatform/vurov/Source/Executor.h"

namespace vurov {

class child_executor_impl : public IExecutor {
 public:
  explicit child_executor_impl(safe_executor parent);
  void run_job(job j) override;
  void stop();

 private:
  safe_executor parent_;
  std::shared_ptr<std::atomic<bool>> stopped_;
};

class child_executor : public safe_executor {
 public:
  explicit child_executor(safe_executor parent);
  ~child_executor() override;
  child_executor(const child_executor&) = delete;
  child_executor& operator=(const child_executor&) = delete;

  void stop();
};

}  // namespace vurov
