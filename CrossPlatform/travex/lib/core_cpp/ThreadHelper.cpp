#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"

#include <pthread.h>

#include <string>

#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "Platform/runloop/RunLoop.h"

namespace corvane {

void ThreadHelper::ExecuteOnMainThread(std::function<void()> function) {
  if (!function) throw std::bad_function_call();
  runloop::RunLoop* main = runloop::RunLoop::main();
  if (!main) {
    if (auto log = LogEngine::Instance())
      log->Log(1, __FILE__, __LINE__, __PRETTY_FUNCTION__, "The process has no main run loop: a function is dropped");
    return;
  }
  if (main->isCurrent())
    function();
  else
    main->perform(std::move(function));
}

void ThreadHelper::SetName(const char* name, std::thread*) {
  // Linux keeps 15 bytes and a terminating zero; a longer name would be refused.
  const std::string cut = std::string(name ? name : "").substr(0, 15);
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace corvane
