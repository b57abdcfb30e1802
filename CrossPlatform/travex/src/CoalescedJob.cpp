#include "CrossPlatform/travex/src/CoalescedJob.h"

#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

CoalescedJob::CoalescedJob(JobCallback callback) : ParentJob(std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] CoalescedJob::CoalescedJob() creating Job ID: %d", m_jobID);
}

CoalescedJob::CoalescedJob(const std::list<ChildJobPtr>& children, JobCallback callback)
    : ParentJob(children, std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] CoalescedJob::CoalescedJob() creating Job ID: %d", m_jobID);
}

void CoalescedJob::Execute(AsyncJobManager* manager) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] CoalescedJob::Execute() executing Job ID: %d", m_jobID);
  if (m_jobs.empty()) {
    m_callback(m_jobID, false);  // stays with the manager
    return;
  }
  m_totalJobs = static_cast<std::int32_t>(m_jobs.size());
  m_successfulJobs = 0;
  auto self = KeepAlive();
  const std::list<ChildJobPtr> children = m_jobs;
  for (const ChildJobPtr& child : children) manager->Execute(child);
}

void CoalescedJob::JobTerminated(std::int32_t childJobId) {
  auto self = KeepAlive();
  bool succeeded = ChildSucceeded(childJobId);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] CoalescedJob::JobTerminated(%s) singleJobID = %d",
               succeeded ? "success" : "failure", childJobId);
  if (succeeded) {
    ++m_successfulJobs;
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- so far %d child Jobs have succeeded", m_successfulJobs);
  }
  RemoveChild(childJobId);
  if (!m_jobs.empty()) return;
  bool result = m_successfulJobs == m_totalJobs;
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- reached end of coalesced Job id %d", m_jobID);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "       -- %d of %d child Jobs succeeded", m_successfulJobs, m_totalJobs);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "       -- reporting %s", result ? "success" : "failure");
  End(result);
}

}  // namespace corvane::travex
