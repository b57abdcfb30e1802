#pragma once
// Waits that give the thread back. A thread that runs a long sequence of library calls
// on a stack of its own (the agent's main loop runs a device's setup so) installs a
// cooperative waiter while that sequence runs: a wait for a future that is not ready
// then suspends the sequence through the waiter instead of blocking the thread, and the
// future's completion (on whatever thread) calls the waker it was given, which arranges
// for the sequence to be resumed. Without a waiter a wait blocks as it always did.

#include <exception>
#include <functional>

namespace vurov {

class cooperative_waiter {
 public:
  virtual ~cooperative_waiter() = default;
  // A callable for the completion of the future now waited for; called at most once,
  // from any thread, possibly after the waiter is gone (so it holds no plain reference).
  virtual std::function<void()> make_waker() = 0;
  // On the waiting thread: gives the thread back until the waker ran (or earlier: the
  // wait checks its future again). Throws to abandon the wait; the exception leaves the
  // waiting call.
  virtual void suspend() = 0;
  // On the waiting thread: a future waited for while this waiter was installed ended in
  // `error`, which is about to be thrown to the caller (who may well catch it).
  virtual void observe_failure(const std::exception_ptr& error) { (void)error; }
};

// The calling thread's waiter, or null.
cooperative_waiter* current_cooperative_waiter();
// Installs `waiter` (null: none) for the calling thread; returns the one it replaces.
cooperative_waiter* set_cooperative_waiter(cooperative_waiter* waiter);

// Waits within the scope block the thread again. Code that holds a lock across a wait
// takes one, so that no other work the thread does meanwhile meets the lock held.
class blocking_wait_scope {
 public:
  blocking_wait_scope() : saved_(set_cooperative_waiter(nullptr)) {}
  ~blocking_wait_scope() { set_cooperative_waiter(saved_); }
  blocking_wait_scope(const blocking_wait_scope&) = delete;
  blocking_wait_scope& operator=(const blocking_wait_scope&) = delete;

 private:
  cooperative_waiter* saved_;
};

}  // namespace vurov
