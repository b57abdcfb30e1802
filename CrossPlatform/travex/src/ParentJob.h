#pragma once
// A job made of child jobs, itself a child so that parents nest. Its own body does
// nothing; it ends when its children have (ChainedJob.h, CoalescedJob.h). Adopting a child
// wraps the child's callback so that the parent hears of the child's end, after the
// child's own callback.

#include <list>

#include "CrossPlatform/travex/src/Job.h"

namespace corvane::travex {

class ParentJob : public ChildJob {
 public:
  explicit ParentJob(JobCallback callback);
  ParentJob(const std::list<ChildJobPtr>& children, JobCallback callback);

  void AddJob(const ChildJobPtr& child);
  // A child has ended.
  virtual void JobTerminated(std::int32_t childJobId) = 0;

 protected:
  // Whether the manager still holds the child and it succeeded.
  bool ChildSucceeded(std::int32_t childJobId) const;
  // Removes the child from the list (by number), with its trace line; whether it was there.
  bool RemoveChild(std::int32_t childJobId);
  // Sets the result, tells the callback and then the manager.
  void End(bool succeeded);

  std::list<ChildJobPtr> m_jobs;
};

}  // namespace corvane::travex
