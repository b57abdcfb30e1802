#pragma once
// A lock shared by every process of the suite that uses the same name: one System V
// semaphore whose key derives from a rendezvous folder inside the user's runtime folder.
// Lock and unlock use SEM_UNDO, so the system frees the lock of a process that dies
// holding it.
//
// The runtime folder is $XDG_RUNTIME_DIR when it is a folder of the user's that nobody
// else may write; else a 0700 folder of the user's own, "/tmp/corvane-<uid>" or, when
// another user took that name, "$HOME/.cache/corvane/run". Other users cannot reach the
// rendezvous folders inside it. The semaphore set is 0600 and must belong to the user:
// when another user holds a set under the folder's key, the next key of the folder is
// tried (every process of the user steps the same way), so a planted set cannot take the
// lock away. A failed wait is a failure: lock() answers false and the caller does not
// hold the lock.
//
// The set's second semaphore counts the processes using it (SEM_UNDO: a killed process
// is no longer counted); when a process ends normally, it removes each set it used that
// no other process uses any more, and its rendezvous folder.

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
  // The user's runtime folder (see above), made or checked; empty when none is usable.
  static std::string runtimeFolder();
  // "<runtime folder>/vurov_semaphore_<uid>_corv_vxr_<sanitized name>"; empty when there
  // is no runtime folder.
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
