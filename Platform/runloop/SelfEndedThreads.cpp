#include "Platform/runloop/SelfEndedThreads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace runloop::self_ended_threads {
namespace {

// How long the exit handler waits for threads still ending.
constexpr std::chrono::seconds kAtExitLimit(10);

struct Adopted {
  std::thread thread;
  Finished mark;
};

struct Registry {
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<Adopted> threads;
  // The exit handler has run: nobody joins a thread handed over after it.
  bool exitHandled = false;
};

void joinAtExit();
Registry& registry();

// A child made by fork() has none of its parent's threads: it forgets them (never joins
// or detaches them, the handles are its parent's) and starts with the registry unlocked.
void lockForFork() { registry().mutex.lock(); }
void unlockInParent() { registry().mutex.unlock(); }
void forgetInChild() {
  Registry& r = registry();
  new std::vector<Adopted>(std::move(r.threads));  // left alone for good
  r.threads.clear();
  r.mutex.unlock();
}

// Never destroyed: threads finish, and the exit handler runs, while statics are being
// destroyed. The handlers are registered when it is first needed.
Registry& registry() {
  static Registry* instance = [] {
    auto* made = new Registry;
    std::atexit(joinAtExit);
    ::pthread_atfork(lockForFork, unlockInParent, forgetInChild);
    return made;
  }();
  return *instance;
}

// The adopted threads `finishedOnly` or all of them, leaving the calling thread's own.
std::vector<Adopted> takeLocked(Registry& r, bool finishedOnly) {
  std::vector<Adopted> taken;
  const auto self = std::this_thread::get_id();
  auto keep = std::partition(r.threads.begin(), r.threads.end(), [&](const Adopted& a) {
    return a.thread.get_id() == self || (finishedOnly && !a.mark->load(std::memory_order_acquire));
  });
  std::move(keep, r.threads.end(), std::back_inserter(taken));
  r.threads.erase(keep, r.threads.end());
  return taken;
}

// Joins the adopted threads once they have all finished, up to `limit`, and lets go those
// that have not. `closing`: nothing will join a thread handed over after this; marked with
// the last take, so a thread handed over while this waits is still waited for and joined.
size_t joinAdopted(std::chrono::milliseconds limit, bool closing) {
  Registry& r = registry();
  std::vector<Adopted> finished;
  std::vector<Adopted> unfinished;
  {
    std::unique_lock lock(r.mutex);
    const auto self = std::this_thread::get_id();
    r.finished.wait_for(lock, limit, [&] {
      return std::all_of(r.threads.begin(), r.threads.end(), [&](const Adopted& a) {
        return a.thread.get_id() == self || a.mark->load(std::memory_order_acquire);
      });
    });
    finished = takeLocked(r, true);
    unfinished = takeLocked(r, false);
    if (closing) r.exitHandled = true;
  }
  for (auto& a : finished) a.thread.join();
  for (auto& a : unfinished) a.thread.detach();
  return unfinished.size();
}

void joinAtExit() {
  const size_t letGo = joinAdopted(kAtExitLimit, true);
  if (letGo > 0) std::fprintf(stderr, "%zu self-ended threads were still running at exit\n", letGo);
}

}  // namespace

Finished newMark() { return std::make_shared<std::atomic<bool>>(false); }

void finish(const Finished& mark) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    mark->store(true, std::memory_order_release);
  }
  r.finished.notify_all();
}

void adopt(std::thread thread, Finished mark) {
  Registry& r = registry();
  std::vector<Adopted> done;
  {
    std::lock_guard lock(r.mutex);
    if (r.exitHandled) {
      // An owner that goes after the exit handler ran (destroyed by a static's destructor,
      // or by a block still running as the process exits): its thread is let go.
      thread.detach();
      return;
    }
    done = takeLocked(r, true);
    r.threads.push_back({std::move(thread), std::move(mark)});
  }
  // What is left of a finished thread is its exit: the join is short.
  for (auto& a : done) a.thread.join();
}

size_t joinAll(std::chrono::milliseconds limit) { return joinAdopted(limit, false); }

size_t unjoined() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.threads.size();
}

}  // namespace runloop::self_ended_threads
