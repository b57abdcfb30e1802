#include "CrossPlatform/travex/src/TravexHostEnvironment.h"

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "Platform/defaults/UserDefaults.h"

#include <stdexcept>

namespace corvane::travex {

TravexHostEnvironment::TravexHostEnvironment(MillisecondsClock clock, std::shared_ptr<ISystemInfo> systemInfo,
                                             runloop::RunLoop& mainLoop)
    : clock(std::move(clock)), systemInfo(std::move(systemInfo)), mainLoop(mainLoop) {
  if (!this->clock) throw std::invalid_argument("a computer's environment needs a clock");
  if (!this->systemInfo) throw std::invalid_argument("a computer's environment needs its system information");
}

std::string TravexHostEnvironment::Password() const {
  if (userDefaults) {
    auto stored = userDefaults->stringForKey(kPasswordSettingKey);
    if (stored && !stored->empty()) return *stored;
  }
  return kDefaultPassword;
}

std::shared_ptr<TravexHostEnvironment> CurrentHostEnvironment() {
  return ::corvane::IoC::Resolve<std::shared_ptr<TravexHostEnvironment>>();
}

}  // namespace corvane::travex
