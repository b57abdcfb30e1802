#pragma once
// The mixin through which a library object runs work, and receives events, on its own
// executor behind a weak executor bound to the object's lifetime: jobs whose work would
// run after the object is gone are refused.

#include <memory>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {

// T derives from this and from std::enable_shared_from_this.
template <class T>
class weak_executor_from_this : public continuable {
 public:
  explicit weak_executor_from_this(executor exec) : executor_(std::move(exec)) {}
  ~weak_executor_from_this() override = default;

  // Throws std::bad_weak_ptr when no shared pointer owns the object.
  void run_job(job j) const override { weak().run_job(std::move(j)); }
  operator safe_executor() const { return weak(); }  // NOLINT: implicit on purpose
  operator executor() const { return weak(); }       // NOLINT: implicit on purpose

  // The implementation of the object's own executor, not of the weak executor.
  std::shared_ptr<IExecutor> get_executor_impl() const override { return executor_.get_executor_impl(); }

 private:
  weak_executor weak() const {
    const T* self = static_cast<const T*>(this);
    std::shared_ptr<const void> owner = self->shared_from_this();
    return weak_executor(executor_, std::const_pointer_cast<void>(owner));
  }

  executor executor_;
};

}  // namespace vurov
