#pragma once
// Letting go of the device objects a test made, and waiting until they have ended.

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "testing/Patience.h"

namespace vurov::testing {

// Uninitialises each device, lets go of them all and waits (at most `limit`) until each
// has ended: a write thread finishing a request may hold its device a moment longer, and
// the device then ends there. True when all have ended.
inline bool uninitAndAwaitEnd(std::vector<std::shared_ptr<Device>>& devices,
                              std::chrono::milliseconds limit = corv::testing::patience()) {
  std::vector<std::weak_ptr<Device>> going;
  for (auto& d : devices) {
    d->uninitDevice();
    going.push_back(d);
  }
  devices.clear();
  const auto until = std::chrono::steady_clock::now() + limit;
  for (const auto& w : going) {
    while (!w.expired()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

}  // namespace vurov::testing
