/*
 * Runs children as one job by hooking each child's callback. When a child reports its end, the
 * hook calls the child's former callback, looks the parent up by number in the manager and calls
 * JobTerminated; a derived class decides there when to call End.
 */
#include "CrossPlatform/travex/src/ParentJob.h"

#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

ParentJob::ParentJob(JobCallback callback)
    : ChildJob([](std::int32_t, JobCallback) {}, std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ParentJob::ParentJob() creating Job ID: %d", m_jobID);
}

ParentJob::ParentJob(const std::list<ChildJobPtr>& children, JobCallback callback) : ParentJob(std::move(callback)) {
  for (const ChildJobPtr& child : children) AddJob(child);
}

void ParentJob::AddJob(const ChildJobPtr& child) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ParentJob::AddJob(ID: %d)", child->JobID());
  JobCallback former = child->m_callback;
  // The hook keeps the parent's number rather than a pointer: a parent that has left the manager
  // is simply not told, and child and parent do not own each other in a circle.
  const std::int32_t parentId = m_jobID;
  ChildJob* adopted = child.get();
  // The wrapped callback lives in the child, so the child outlives every call of it.
  child->m_callback = [former, parentId, adopted](std::int32_t id, bool succeeded) {
    if (former) former(id, succeeded);
    auto manager = adopted->Manager();
    auto parent = std::dynamic_pointer_cast<ParentJob>(manager->JobFromID(parentId));
    if (parent) parent->JobTerminated(adopted->JobID());
  };
  child->SetParentJobID(parentId);
  m_jobs.push_back(child);
}

bool ParentJob::ChildSucceeded(std::int32_t childJobId) const {
  // A child the manager no longer holds counts as failed.
  JobPtr child = Manager()->JobFromID(childJobId);
  return child && child->Succeeded();
}

bool ParentJob::RemoveChild(std::int32_t childJobId) {
  for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
    if ((*it)->JobID() == childJobId) {
      m_jobs.erase(it);
      TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- removed single Job id %d from the chain.", childJobId);
      return true;
    }
  }
  return false;
}

void ParentJob::End(bool succeeded) {
  // Held because the callback or the manager may drop the last other reference before End returns.
  auto self = KeepAlive();
  SetSucceeded(succeeded);
  m_callback(m_jobID, succeeded);
  Manager()->JobTerminated(m_jobID);
}

}  // namespace corvane::travex
