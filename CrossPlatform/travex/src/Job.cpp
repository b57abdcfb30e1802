/*
 * Numbers jobs and takes a single job from its start to its end, where the callback is told first
 * and the manager then forgets the job. Completion and cancel both end that way.
 */
#include "CrossPlatform/travex/src/Job.h"

#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

std::atomic<std::int32_t> Job::m_lastJobID{0};

// Counting up before use makes the first number 1, which leaves 0 free to mean no parent.
Job::Job() : m_jobID(++m_lastJobID) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] Job::Job() creating Job ID: %d", m_jobID);
}

Job::~Job() { TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] Job::~Job() deleting Job ID: %d", m_jobID); }

void Job::Cancel() {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] Job::Cancel(). ID: %d", m_jobID);
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- setting m_canceled = true");
  m_canceled = true;
}

void Job::SetSucceeded(bool succeeded) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] SingleJob::SetSucceeded(%s) Job ID: %d",
               succeeded ? "true" : "false", m_jobID);
  m_succeeded = succeeded;
}

std::shared_ptr<AsyncJobManager> Job::Manager() const {
  if (auto manager = m_manager.lock()) return manager;
  return CurrentJobManager();
}

SingleJob::SingleJob(JobBody body, JobCallback callback) : m_body(std::move(body)), m_callback(std::move(callback)) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] SingleJob::SingleJob() creating Job ID: %d", m_jobID);
}

void SingleJob::Execute(AsyncJobManager* manager) {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] SingleJob::SingleJob() executing Job ID: %d", m_jobID);
  std::weak_ptr<AsyncJobManager> weakManager = manager ? manager->weak_from_this() : m_manager;
  JobCallback callback = m_callback;
  const std::int32_t id = m_jobID;
  // The completion holds the job's number, a weak manager and a copy of the callback, so a body
  // that stores it keeps neither job nor manager alive.
  JobCallback completion = [id, weakManager, callback](std::int32_t, bool succeeded) {
    auto held = weakManager.lock();
    if (!held) return;
    JobPtr job = held->JobFromID(id);
    if (!job) return;  // ended already (twice, or after a cancel)
    job->SetSucceeded(succeeded);
    callback(id, succeeded);
    held->JobTerminated(id);
  };
  m_body(id, completion);
}

void SingleJob::Cancel() {
  TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] SingleJob::Cancel()");
  // The callback or the manager may drop the last other reference to the job, and its members are
  // still needed after that.
  auto self = KeepAlive();
  // Both flags are set before Finish, so the callback already sees a canceled, failed job.
  Job::Cancel();
  m_succeeded = false;
  Finish(false);
}

void SingleJob::Finish(bool succeeded) {
  auto self = KeepAlive();
  m_callback(m_jobID, succeeded);
  Manager()->JobTerminated(m_jobID);
}

}  // namespace corvane::travex
