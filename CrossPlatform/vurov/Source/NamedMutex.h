#pragma once
// A lock shared by every process of the suite that uses the same name: one System V
// semaphore whose key derives from a rendezvous folder below /tmp. Lock and unlock
// use SEM_UNDO, so the system frees the lock of a process that dies holding it.
//
// The rendezvous folder carries the user id and is private to the user (0700); the
// semaphore set is 0600 and must belong to the user. A failed wait is a failure:
// lock() answers false and the caller does not hold the lock.

#include <sys/types.h>

#include <cstdint>
#include <string>

class NamedMutex {
 public:
  // `unused` has no effect. With `lockFlag` the mutex locks at construction and
  // unlocks at destruction.
  NamedMutex(const std::string& name, int32_t unused, bool lockFlag);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits until the lock is free and takes it. False (errno set) when the mutex
  // has no semaphore or the wait failed; the caller then does not hold the lock.
  bool lock();
  // Frees the lock this object holds; false when it holds none or the release failed.
  bool unlock();

  bool held() const { return m_held; }
  int semid() const { return m_semid; }

  // Each of & / < > \ | : becomes '_'.
  static std::string sanitize(const std::string& name);
  // "/tmp/vurov_semaphore_<uid>_corv_vxr_<sanitized name>".
  static std::string rendezvousPath(const std::string& name);

 private:
  void init(const std::string& name);

  bool m_lockFlag;
  int m_semid = -1;
  bool m_held = false;
};

// Opens or creates a set of `count` semaphores for `key`, each starting at 1.
// Returns its identifier, or -1 with errno set; a set of another user is refused
// (EACCES).
int initsem(key_t key, int count);
