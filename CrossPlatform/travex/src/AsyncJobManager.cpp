#include "CrossPlatform/travex/src/AsyncJobManager.h"

namespace corvane::travex {

AsyncJobManager::~AsyncJobManager() {
  // The jobs may look at the manager while they go: take them out of the tables first.
  auto jobs = std::move(m_jobs);
  auto monitors = std::move(m_monitors);
}

void AsyncJobManager::Execute(const JobPtr& job) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] AsyncJobManager::Execute() executing Job ID: %d", job->JobID());
  m_jobs[job->JobID()] = job;
  job->m_manager = weak_from_this();
  job->Execute(this);
}

void AsyncJobManager::MonitorJob(const JobPtr& job, JobCallback callback) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] AsyncJobManager::MonitorJob(%d) - adding callback", job->JobID());
  m_monitors[job->JobID()].push_back(std::move(callback));
}

void AsyncJobManager::JobTerminated(std::int32_t jobId) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] AsyncJobManager::JobTerminated(%d)", jobId);
  auto found = m_jobs.find(jobId);
  if (found == m_jobs.end()) {
    TRAVEX_TRACE(kJobManagerTag, kTraceError, "[Travex] AsyncJobManager::JobTerminated(%d) - could not find this Job!",
                 jobId);
    return;
  }
  JobPtr job = found->second;
  auto monitors = m_monitors.find(jobId);
  if (monitors != m_monitors.end()) {
    std::vector<JobCallback> listeners = std::move(monitors->second);
    m_monitors.erase(monitors);
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "AsyncJobManager::JobTerminated(%d) - notifying Job listeners (%d listeners)",
                 jobId, static_cast<int>(listeners.size()));
    for (const JobCallback& listener : listeners) {
      TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "-- notifying target");
      listener(jobId, job->Succeeded());
    }
  }
  m_jobs.erase(jobId);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "-- there are %d Jobs left", static_cast<int>(m_jobs.size()));
}

JobPtr AsyncJobManager::JobFromID(std::int32_t jobId) const {
  auto found = m_jobs.find(jobId);
  return found == m_jobs.end() ? nullptr : found->second;
}

}  // namespace corvane::travex
