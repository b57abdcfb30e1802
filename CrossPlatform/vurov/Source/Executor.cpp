#include "CrossPlatform/vurov/Source/Executor.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

class immediate_impl : public IExecutor {
 public:
  void run_job(job j) override {
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "starting job (%s)", j.name().c_str());
    j.execute();
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "finished job (%s)", j.name().c_str());
  }
};

const std::shared_ptr<IExecutor>& immediate_instance() {
  static const std::shared_ptr<IExecutor> instance = std::make_shared<immediate_impl>();
  return instance;
}

}  // namespace

bool executor::runs_at_once() const { return impl_ && impl_.get() == immediate_instance().get(); }

void run_at_once_traced(const std::string& name, void (*call)(void*), void* work) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "starting job (%s)", name.c_str());
  call(work);
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "finished job (%s)", name.c_str());
}

void executor::run_job(job j) const {
  if (impl_) {
    impl_->run_job(std::move(j));
    return;
  }
  j.fail(std::make_exception_ptr(executor_error(executor_errc::invalid_executor)));
}

void executor::dispatch_job(job j) const {
  if (impl_) {
    impl_->dispatch_job(std::move(j));
    return;
  }
  j.fail(std::make_exception_ptr(executor_error(executor_errc::invalid_executor)));
}

safe_executor executor::weakref(std::weak_ptr<void> owner) const {
  return safe_executor(weak_executor(*this, std::move(owner)).get_executor_impl());
}

executor immediate() { return executor(immediate_instance()); }

}  // namespace vurov
