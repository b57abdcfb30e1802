#pragma once
// A piece of work that runs on its own stack, on the thread that resumes it, and can give
// that thread back in the middle (suspend) to be resumed later where it stopped. A run
// loop uses one to carry out a long sequence of steps without holding the loop: the work
// suspends where it would wait, the loop goes on serving its other sources, and a block
// the loop performs later resumes it.
//
// A fiber is resumed and suspended on one thread only, never from inside itself, and is
// not copied. Destroying a fiber that was started and has not finished is a bug (its
// stack would be dropped with live objects on it): the destructor logs it and aborts.
// An exception the work lets escape ends the fiber and is rethrown by the resume() that
// ran into it.
//
// The stack switches are made known to AddressSanitizer and ThreadSanitizer when the
// build uses them.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace runloop {

class StackFiber {
 public:
  static constexpr std::size_t kDefaultStackSize = 1024 * 1024;

  explicit StackFiber(std::function<void()> work, std::size_t stackSize = kDefaultStackSize);
  ~StackFiber();
  StackFiber(const StackFiber&) = delete;
  StackFiber& operator=(const StackFiber&) = delete;

  // Runs the work until it suspends or ends; true when it has ended. Not on the fiber.
  bool resume();
  // On the fiber: gives the thread back to the resume() that ran it.
  void suspend();

  bool started() const;
  bool finished() const;
  // The fiber running on the calling thread, or nullptr.
  static StackFiber* current();

 private:
  struct Switches;
  std::unique_ptr<Switches> switches_;
};

}  // namespace runloop
