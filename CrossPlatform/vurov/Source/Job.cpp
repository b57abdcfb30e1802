/*
 * Carries a job's work together with the invoker it runs under, so that a failure can travel the
 * same path as the work: fail() swaps the invoker's wrapper for one that throws, then runs the
 * work.
 */
#include "CrossPlatform/vurov/Source/Job.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

std::shared_ptr<job::invoker> job::invoker::create() { return std::make_shared<invoker>(); }

std::shared_ptr<job::invoker> job::invoker::extract() {
  auto previous = create();
  previous->wrapper_ = std::move(wrapper_);
  previous->name_ = std::move(name_);
  wrapper_ = nullptr;
  name_.clear();
  return previous;
}

void job::invoker::inject(wrapper_type wrapper, std::string name) {
  wrapper_ = std::move(wrapper);
  name_ = std::move(name);
}

job::job(std::function<void()> work, std::shared_ptr<invoker> inv, std::string name)
    : work_(std::move(work)), name_(std::move(name)), invoker_(std::move(inv)) {}

void job::execute() const { work_(); }

void job::fail(std::exception_ptr error) {
  if (!invoker_) {
    VUROV_TRACE("Untagged", runtime_log::kWarning, "job (%s) failing silently (no invoker)",
                name_.c_str());
    return;
  }
  VUROV_TRACE("Untagged", runtime_log::kInfo, "job (%s) failing", name_.c_str());
  // The injected wrapper drops the work it is given and rethrows instead, so whatever work_ runs
  // through this invoker ends in the error.
  invoker_->inject([error](invoker::work_type) { std::rethrow_exception(error); }, "job_fail");
  work_();
}

}  // namespace vurov
