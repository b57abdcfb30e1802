#pragma once
// The objects of one type that live now, so that work posted to the main thread for one of
// them runs only while it lives. Each target registers with a serial number of its own;
// a posted job carries the target's address and serial and runs only when both still
// match, so an object built later at a freed address never receives an older object's job.
//
// A target also keeps the container context it was made in: its jobs run in that context
// (one process may hold several computers, each with its own).
//
// One registry per target type, created on first use and never destroyed. The lock is
// held for look-ups only, never while a job runs.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

template <typename T>
class JobTargetManager {
 public:
  using JobFunctor = std::function<void(T*)>;

  static JobTargetManager& sharedInstance() {
    static JobTargetManager* instance = new JobTargetManager();
    return *instance;
  }

  // The target's serial number; a target registered already keeps its own.
  std::uint64_t RegisterTarget(T* target) {
    std::lock_guard lock(m_lock);
    auto [entry, added] = m_targets.try_emplace(target, Entry{++m_lastSerial, &::corvane::IoC::CurrentContext()});
    return entry->second.serial;
  }

  void UnregisterTarget(T* target) {
    std::lock_guard lock(m_lock);
    m_targets.erase(target);
  }

  bool IsRegistered(T* target, std::uint64_t serial) const {
    std::lock_guard lock(m_lock);
    auto found = m_targets.find(target);
    return found != m_targets.end() && found->second.serial == serial;
  }

  // Runs `job` with the target on the main thread if the target (the object of that serial)
  // is still registered then; at once when the caller is on the main thread.
  void PostJobOnMainThread(T* target, std::uint64_t serial, JobFunctor job, std::string jobName) {
    ThreadHelper::ExecuteOnMainThread([this, target, serial, job = std::move(job), jobName = std::move(jobName)] {
      ::corvane::IoC::Context* context = nullptr;
      {
        std::lock_guard lock(m_lock);
        auto found = m_targets.find(target);
        if (found != m_targets.end() && found->second.serial == serial) context = found->second.context;
      }
      if (!context) {
        TRAVEX_TRACE(kJobTargetTag, kTraceError,
                     "[Travex] Attempting to execute job %s on main thread but target object is gone!",
                     jobName.c_str());
        return;
      }
      TRAVEX_TRACE(kJobTargetTag, kTraceDebug, "[Travex] executing job: %s", jobName.c_str());
      ::corvane::IoC::ContextScope scope(*context);
      job(target);
    });
  }

 private:
  struct Entry {
    std::uint64_t serial;
    ::corvane::IoC::Context* context;
  };

  JobTargetManager() = default;

  mutable std::mutex m_lock;
  std::map<T*, Entry> m_targets;
  std::uint64_t m_lastSerial = 0;
};

// The base of a target type T: registers the object for exactly its lifetime. Being a
// base, it is registered before T's members are built and until after they are gone.
// Targets are made and destroyed on the main thread, where their jobs run.
template <typename T>
class JobTarget {
 public:
  JobTarget() : m_targetSerial(JobTargetManager<T>::sharedInstance().RegisterTarget(static_cast<T*>(this))) {}
  virtual ~JobTarget() { JobTargetManager<T>::sharedInstance().UnregisterTarget(static_cast<T*>(this)); }
  JobTarget(const JobTarget&) = delete;
  JobTarget& operator=(const JobTarget&) = delete;

  void PostJobOnMainThread(typename JobTargetManager<T>::JobFunctor job, std::string jobName) {
    JobTargetManager<T>::sharedInstance().PostJobOnMainThread(static_cast<T*>(this), m_targetSerial, std::move(job),
                                                              std::move(jobName));
  }
  std::uint64_t JobTargetSerial() const { return m_targetSerial; }

 private:
  const std::uint64_t m_targetSerial;
};

}  // namespace corvane::travex
