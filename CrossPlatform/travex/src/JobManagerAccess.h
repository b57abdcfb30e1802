#pragma once
// The job manager of the current container context.

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/TravexIoC.h"

namespace corvane::travex {

inline std::shared_ptr<AsyncJobManager> CurrentJobManager() {
  travex::IoC::EnsurePlatformRegistered();
  return ::corvane::IoC::Resolve<std::shared_ptr<AsyncJobManager>>();
}

}  // namespace corvane::travex
