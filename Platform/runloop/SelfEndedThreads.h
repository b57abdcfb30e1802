#pragma once
// Threads whose owner was destroyed on them (a serial queue released by one of its own
// blocks) end on their own, after their owner has gone. They are handed over here instead
// of being detached, and joined: the ones that have finished as the next one is handed
// over, every one of them when a process's work has stopped. A thread still ending while
// the process exits would free its thread-specific data (a library's per-thread state)
// after that library's exit-time clean-up, a double free or a leak; so a process calls
// joinAll() before it returns from main, and an exit handler joins what is left as a
// last resort. A thread handed over after that handler ran is let go (detached): nothing
// is left to join it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace runloop::self_ended_threads {

// The mark a thread sets as the last thing its own code does (finish()); it is shared
// between the thread and whoever adopts it.
using Finished = std::shared_ptr<std::atomic<bool>>;

Finished newMark();

// Called by the thread itself as the last thing its code does.
void finish(const Finished& mark);

// Takes `thread`, whose owner is going on it, to be joined once it has finished (`mark`).
// Joins the threads handed over before that have finished meanwhile.
void adopt(std::thread thread, Finished mark);

// Waits until every thread handed over has finished, up to `limit`, and joins them; a
// thread that had not finished by then is let go unjoined. Returns how many were let go.
// The calling thread is never waited for, if it is one of them.
size_t joinAll(std::chrono::milliseconds limit);

// How many threads handed over are not joined yet.
size_t unjoined();

}  // namespace runloop::self_ended_threads
