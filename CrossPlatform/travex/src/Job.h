#pragma once
// The feature's jobs: longer operations (finding the other computers of a mouse,
// recovering lost ones) that end later through a completion function. A job has a
// process-wide number, a success flag and a cancel flag.
//
//   Job            the number and the two flags
//   SingleJob      a body that reports its end through the completion function
//   ChildJob       a single job that a parent (ParentJob.h) can adopt
//
// Jobs run under the job manager (AsyncJobManager.h), which holds each running job by its
// number and forgets it when it ends. Nothing here takes a lock: one thread at a time
// drives a manager and its jobs (the main thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvane::travex {

class AsyncJobManager;
class Job;
class ChildJob;

using JobPtr = std::shared_ptr<Job>;
using ChildJobPtr = std::shared_ptr<ChildJob>;
using JobCallback = std::function<void(std::int32_t jobId, bool succeeded)>;
using JobBody = std::function<void(std::int32_t jobId, JobCallback completion)>;

class Job : public std::enable_shared_from_this<Job> {
 public:
  Job();
  virtual ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  virtual void Cancel();
  virtual void Execute(AsyncJobManager* manager) = 0;

  std::int32_t JobID() const { return m_jobID; }
  bool Succeeded() const { return m_succeeded; }
  bool Canceled() const { return m_canceled; }
  void SetSucceeded(bool succeeded);

  static std::atomic<std::int32_t> m_lastJobID;

 protected:
  friend class AsyncJobManager;
  // The manager that started the job; the current context's before that.
  std::shared_ptr<AsyncJobManager> Manager() const;
  // Keeps the job alive through a call that may make the manager forget it.
  std::shared_ptr<Job> KeepAlive() { return weak_from_this().lock(); }

  std::weak_ptr<AsyncJobManager> m_manager;
  std::int32_t m_jobID;
  bool m_succeeded = false;
  bool m_canceled = false;
};

class SingleJob : public Job {
 public:
  SingleJob(JobBody body, JobCallback callback);

  void Cancel() override;
  void Execute(AsyncJobManager* manager) override;

 protected:
  // Tells the callback and then the manager that the job ended with `succeeded`.
  void Finish(bool succeeded);

  JobBody m_body;
  JobCallback m_callback;
};

class ChildJob : public SingleJob {
 public:
  ChildJob(JobBody body, JobCallback callback) : SingleJob(std::move(body), std::move(callback)) {}

  void SetParentJobID(std::int32_t parent) { m_parentJobID = parent; }
  // 0 until a parent adopts the job.
  std::int32_t ParentJobID() const { return m_parentJobID; }

 private:
  friend class ParentJob;
  std::int32_t m_parentJobID = 0;
};

}  // namespace corvane::travex
