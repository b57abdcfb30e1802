#pragma once
// Bringing work onto the main thread, and naming threads.

#include <functional>
#include <thread>

namespace corvane {

class ThreadHelper {
 public:
  // Runs `function` on the process's main run loop (runloop::RunLoop::main()): at once
  // when the caller is on it, else later, without waiting. Without a main loop the
  // function cannot run: it is dropped and an error logged. An empty function throws
  // std::bad_function_call on the caller's thread.
  static void ExecuteOnMainThread(std::function<void()> function);

  // Names the calling thread; Linux keeps the first 15 bytes. `thread` is not used.
  static void SetName(const char* name, std::thread* thread = nullptr);
};

}  // namespace corvane
