#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"

#include <pthread.h>

#include <string>

#include "Platform/runloop/RunLoop.h"

namespace corvane {

void ThreadHelper::ExecuteOnMainThread(runloop::RunLoop& mainLoop, std::function<void()> function) {
  if (!function) throw std::bad_function_call();
  if (mainLoop.isCurrent())
    function();
  else
    mainLoop.perform(std::move(function));
}

void ThreadHelper::SetName(const char* name, std::thread*) {
  // Linux keeps 15 bytes and a terminating zero; a longer name would be refused.
  const std::string cut = std::string(name ? name : "").substr(0, 15);
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace corvane
