#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"

#include <condition_variable>
#include <mutex>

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

bool wait_until_none(std::chrono::milliseconds limit) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  return r.changed.wait_for(lock, limit, [&] { return r.running == 0; });
}

}  // namespace vurov::self_ending_threads
