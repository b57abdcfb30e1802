/*
 * Implements a flag guarded by a mutex, with a condition variable to wake the waiting threads.
 */
#include "CrossPlatform/plugin_manager/src/SignalEvent.h"

void SignalEvent::Signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  // Notifying after the unlock spares woken threads from blocking on the mutex.
  changed_.notify_all();
}

void SignalEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool SignalEvent::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate absorbs spurious wake-ups and returns at once if already signalled; waiting does
  // not clear the flag.
  return changed_.wait_for(lock, limit, [this] { return signalled_; });
}

bool SignalEvent::IsSignalled() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}
