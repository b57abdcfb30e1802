#pragma once
// Children run one after the other; the first failure ends the chain with failure, the
// last success with success. Cancelling cancels the current child.

#include "CrossPlatform/travex/src/ParentJob.h"

namespace corvane::travex {

class ChainedJob : public ParentJob {
 public:
  explicit ChainedJob(JobCallback callback);
  ChainedJob(const std::list<ChildJobPtr>& children, JobCallback callback);

  void Cancel() override;
  void Execute(AsyncJobManager* manager) override;
  void JobTerminated(std::int32_t childJobId) override;
};

}  // namespace corvane::travex
