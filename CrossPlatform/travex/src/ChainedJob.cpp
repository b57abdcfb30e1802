#include "CrossPlatform/travex/src/ChainedJob.h"

#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

ChainedJob::ChainedJob(JobCallback callback) : ParentJob(std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ChainedJob::ChainedJob() creating Job ID: %d", m_jobID);
}

ChainedJob::ChainedJob(const std::list<ChildJobPtr>& children, JobCallback callback)
    : ParentJob(children, std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ChainedJob::ChainedJob() creating Job ID: %d", m_jobID);
}

void ChainedJob::Execute(AsyncJobManager* manager) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ChainedJob::Execute() executing Job ID: %d", m_jobID);
  if (m_jobs.empty()) {
    m_callback(m_jobID, false);  // stays with the manager
    return;
  }
  manager->Execute(m_jobs.front());
}

void ChainedJob::JobTerminated(std::int32_t childJobId) {
  auto self = KeepAlive();
  bool succeeded = ChildSucceeded(childJobId);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ChainedJob::JobTerminated(%s) singleJobID = %d",
               succeeded ? "success" : "failure", childJobId);
  if (!succeeded) {
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- child Job failed");
    m_jobs.clear();
    End(false);
    return;
  }
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- child Job succeeded");
  RemoveChild(childJobId);
  if (m_jobs.empty()) {
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- reached end of chained Job id %d", m_jobID);
    End(true);
    return;
  }
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- executing next Job in chained Job id %d", m_jobID);
  Manager()->Execute(m_jobs.front());
}

void ChainedJob::Cancel() {
  auto self = KeepAlive();
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] ChainedJob::Cancel() attempting to cancel Job ID: %d", m_jobID);
  Job::Cancel();
  if (m_jobs.empty()) {
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug,
                 "[Travex] -- could not cancel the Job. All child Jobs have already been executed.");
    return;
  }
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] - cancelling the current child Job.");
  ChildJobPtr current = m_jobs.front();
  current->Cancel();
}

}  // namespace corvane::travex
