#include "CrossPlatform/travex/lib/core_cpp/IoC.h"

namespace corvane {
namespace {
thread_local IoC::Context* tCurrent = nullptr;
}  // namespace

IoC::Context::Context() { _factories.max_load_factor(1.0f); }

IoC::Context::~Context() {
  // The factories' single instances go while the lock still exists.
  std::unordered_map<std::type_index, std::shared_ptr<IFactory>> factories;
  {
    std::lock_guard lock(_registration_mutex);
    factories.swap(_factories);
  }
}

void IoC::Context::SetLogDirectory(std::string directory) {
  std::lock_guard lock(_registration_mutex);
  _log_directory = std::move(directory);
}

IoC::ContextScope::ContextScope(Context& context) : previous_(tCurrent) { tCurrent = &context; }
IoC::ContextScope::~ContextScope() { tCurrent = previous_; }

IoC::Context& IoC::CurrentContext() {
  if (!tCurrent) throw registration_exception("no container context on this thread");
  return *tCurrent;
}

void IoC::EnsurePlatformRegistered() {
  Context& context = CurrentContext();
  std::lock_guard lock(context._registration_mutex);
  if (context._platform_registered) return;
  RegisterPlatformServices(context);
  context._platform_registered = true;
}

void IoC::Close() {
  Context& context = CurrentContext();
  std::unordered_map<std::type_index, std::shared_ptr<IFactory>> factories;
  {
    std::lock_guard lock(context._registration_mutex);
    context._platform_registered = false;
    factories.swap(context._factories);
  }
  // The single instances go here, outside the lock: one whose destructor uses the
  // container finds it empty instead of in the middle of being emptied.
}

}  // namespace corvane
