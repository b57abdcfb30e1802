#include "CrossPlatform/travex/src/TravexIoC.h"

#include <memory>
#include <mutex>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/AsyncJobManager.h"

namespace corvane::travex::IoC {

void EnsurePlatformRegistered() {
  static std::recursive_mutex mutex;
  std::lock_guard lock(mutex);
  // The container keeps the first registration of a type: registering again is harmless,
  // and each context gets its own.
  ::corvane::IoC::Register<std::shared_ptr<AsyncJobManager>>([] { return std::make_shared<AsyncJobManager>(); },
                                                             ::corvane::IoC::SingleInstance);
}

}  // namespace corvane::travex::IoC
