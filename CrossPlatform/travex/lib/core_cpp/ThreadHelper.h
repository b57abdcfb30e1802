#pragma once
// Bringing work onto the main thread, and naming threads.

#include <functional>
#include <thread>

namespace runloop {
class RunLoop;
}

namespace corvane {

class ThreadHelper {
 public:
  // Runs `function` on `mainLoop`, the program's main run loop: at once when the caller is
  // on it, else later, without waiting. An empty function throws std::bad_function_call on
  // the caller's thread.
  static void ExecuteOnMainThread(runloop::RunLoop& mainLoop, std::function<void()> function);

  // Names the calling thread; Linux keeps the first 15 bytes. `thread` is not used.
  static void SetName(const char* name, std::thread* thread = nullptr);
};

}  // namespace corvane
