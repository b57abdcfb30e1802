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

}  // namespace

void executor::run_job(job j) const {
  if (impl_) {
    impl_->run_job(std::move(j));
    return;
  }
  j.fail(std::make_exception_ptr(executor_error(executor_errc::invalid_executor)));
}

safe_executor executor::weakref(std::weak_ptr<void> owner) const {
  return safe_executor(weak_executor(*this, std::move(owner)).get_executor_impl());
}

executor immediate() {
  static const executor instance(std::make_shared<immediate_impl>());
  return instance;
}

}  // namespace vurov
