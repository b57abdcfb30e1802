#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"

#include <condition_variable>
#include <mutex>

#include "CrossPlatform/vurov/Source/CooperativeWait.h"
#include "CrossPlatform/vurov/Source/Future.h"

namespace vurov::self_ending_threads {
namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  size_t running = 0;
};

// Never destroyed: counted threads may exit after static destruction began.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// Lives in a counted thread's thread-local storage; its destructor runs as the thread exits,
// after everything the thread's body left behind.
struct Counted {
  bool counted = false;
  ~Counted() {
    if (!counted) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    --r.running;
    r.changed.notify_all();
  }
};

thread_local Counted t_counted;

}  // namespace

std::thread start(std::function<void()> body) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    ++r.running;
  }
  try {
    return std::thread([body = std::move(body)] {
      t_counted.counted = true;
      body();
    });
  } catch (...) {
    std::lock_guard lock(r.mutex);
    --r.running;
    r.changed.notify_all();
    throw;
  }
}

size_t running() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.running;
}

namespace {
bool wait_on_this_thread(std::chrono::milliseconds limit) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  return r.changed.wait_for(lock, limit, [&] { return r.running == 0; });
}
}  // namespace

bool wait_until_none(std::chrono::milliseconds limit) {
  if (!current_cooperative_waiter()) return wait_on_this_thread(limit);
  // The caller gives its thread back meanwhile: a helper thread waits, and its answer
  // resumes the caller.
  promise<bool> ended;
  future<bool> answer = ended.get_future();
  std::thread helper([&ended, limit] { ended.set_value(wait_on_this_thread(limit)); });
  bool none = false;
  try {
    none = answer.get();
  } catch (...) {
    helper.join();
    throw;
  }
  helper.join();
  return none;
}

}  // namespace vurov::self_ending_threads
