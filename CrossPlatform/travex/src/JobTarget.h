#pragma once
// Work posted to the main thread for one object, run only while that very object lives.
// A target is made with the program's main run loop; it hands out handles to itself, and a
// job posted through a handle (from any thread) runs on that loop only when the target it
// was taken from still lives then, so an object built later at a freed address never
// receives an older object's job.
//
// A target is also made with the container context of its computer: its jobs run in that
// context (one process may hold several computers, each with its own).

#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace runloop {
class RunLoop;
}

namespace corvane::travex {

template <typename T>
class JobTarget;

// A target's address for posted work; copied freely, it keeps the target no longer alive.
template <typename T>
class JobTargetHandle {
 public:
  using JobFunctor = std::function<void(T*)>;

  // Runs `job` with the target on the main thread if the target still lives then; at once
  // when the caller is on the main thread.
  void PostJobOnMainThread(JobFunctor job, std::string jobName) const {
    ThreadHelper::ExecuteOnMainThread(*m_mainLoop, [life = m_life, job = std::move(job), jobName = std::move(jobName)] {
      const auto target = life.lock();
      if (!target) {
        TRAVEX_TRACE(kJobTargetTag, kTraceError,
                     "[Travex] Attempting to execute job %s on main thread but target object is gone!",
                     jobName.c_str());
        return;
      }
      TRAVEX_TRACE(kJobTargetTag, kTraceDebug, "[Travex] executing job: %s", jobName.c_str());
      ::corvane::IoC::ContextScope scope(*target->context);
      job(target->target);
    });
  }

 private:
  friend class JobTarget<T>;
  struct Life {
    T* target;
    ::corvane::IoC::Context* context;
  };
  JobTargetHandle(std::weak_ptr<const Life> life, runloop::RunLoop& mainLoop)
      : m_life(std::move(life)), m_mainLoop(&mainLoop) {}

  std::weak_ptr<const Life> m_life;
  runloop::RunLoop* m_mainLoop;  // the program's, which outlives every target and handle
};

// The base of a target type T: its handles reach the object for exactly its lifetime.
// Being a base, it lives before T's members are built and until after they are gone.
// Targets are made and destroyed on the main thread, where their jobs run.
template <typename T>
class JobTarget {
 public:
  using JobFunctor = typename JobTargetHandle<T>::JobFunctor;

  // `mainLoop`, the program's main run loop, runs the jobs in `context`; both outlive the
  // target.
  JobTarget(runloop::RunLoop& mainLoop, ::corvane::IoC::Context& context)
      : m_mainLoop(mainLoop),
        m_life(std::make_shared<const typename JobTargetHandle<T>::Life>(
            typename JobTargetHandle<T>::Life{static_cast<T*>(this), &context})) {}
  virtual ~JobTarget() = default;
  JobTarget(const JobTarget&) = delete;
  JobTarget& operator=(const JobTarget&) = delete;

  void PostJobOnMainThread(JobFunctor job, std::string jobName) {
    JobHandle().PostJobOnMainThread(std::move(job), std::move(jobName));
  }
  JobTargetHandle<T> JobHandle() const { return JobTargetHandle<T>(m_life, m_mainLoop); }
  // The loop the target's jobs run on, and the context they run in.
  runloop::RunLoop& MainLoop() const { return m_mainLoop; }
  ::corvane::IoC::Context& JobContext() const { return *m_life->context; }

 private:
  runloop::RunLoop& m_mainLoop;
  const std::shared_ptr<const typename JobTargetHandle<T>::Life> m_life;
};

}  // namespace corvane::travex
