#pragma once
// The job manager: holds every running job by its number, starts jobs, tells the monitors
// of a job when it ends and then forgets it. One per container context, reached through
// the feature's registration (TravexIoC.h).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CrossPlatform/travex/src/Job.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

class AsyncJobManager : public std::enable_shared_from_this<AsyncJobManager> {
 public:
  AsyncJobManager() = default;
  ~AsyncJobManager();
  AsyncJobManager(const AsyncJobManager&) = delete;
  AsyncJobManager& operator=(const AsyncJobManager&) = delete;

  // Registers the job (its body may then end it at once) and starts it.
  void Execute(const JobPtr& job);
  void MonitorJob(const JobPtr& job, JobCallback callback);
  // Tells the job's monitors and forgets the job; a level-0 line for a job it does not hold.
  void JobTerminated(std::int32_t jobId);
  JobPtr JobFromID(std::int32_t jobId) const;

  // The first job (in ascending number) that is a T and that `accept` takes.
  template <typename T>
  std::shared_ptr<T> JobFromType(const std::function<bool(T*)>& accept) const {
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] AsyncJobManager::JobFromType (w/ matching function)");
    if (!accept) throw std::bad_function_call();
    std::shared_ptr<T> found;
    // A copy: the predicate may start or end jobs.
    auto jobs = m_jobs;
    for (const auto& [id, job] : jobs) {
      auto typed = std::dynamic_pointer_cast<T>(job);
      if (typed && accept(typed.get())) {
        TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- Job ID: %d found", id);
        found = typed;
        break;
      }
    }
    TRAVEX_TRACE(kJobManagerTag, kTraceDebug, "[Travex] -- returning Job ID: %d (-1 means not found)",
                 found ? found->JobID() : -1);
    return found;
  }

  size_t JobCount() const { return m_jobs.size(); }

 private:
  std::map<std::int32_t, JobPtr> m_jobs;
  std::map<std::int32_t, std::vector<JobCallback>> m_monitors;
};

}  // namespace corvane::travex
