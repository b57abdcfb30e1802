#pragma once
// Children run all at once; the job succeeds when every child did, and reports once the
// last child has ended. Cancelling reports failure at once and leaves the children running.

#include "CrossPlatform/travex/src/ParentJob.h"

namespace corvane::travex {

class CoalescedJob : public ParentJob {
 public:
  explicit CoalescedJob(JobCallback callback);
  CoalescedJob(const std::list<ChildJobPtr>& children, JobCallback callback);

  void Execute(AsyncJobManager* manager) override;
  void JobTerminated(std::int32_t childJobId) override;

  std::int32_t SuccessfulJobsCount() const { return m_successfulJobs; }

 private:
  std::int32_t m_successfulJobs = 0;
  std::int32_t m_totalJobs = 0;
};

}  // namespace corvane::travex
