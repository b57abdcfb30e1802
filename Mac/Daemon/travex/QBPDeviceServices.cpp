/*
 * Keeps changed bridges in a list in memory, guarded by a mutex, and moves the pointer through the
 * cross-computer environment.
 */
#include "Mac/Daemon/travex/QBPDeviceServices.h"

#include <cmath>

#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/pointer/PointerControl.h"

void QBPDeviceServices::bridgesChanged(std::uint32_t, std::uint32_t unitId) {
  std::lock_guard lock(mutex_);
  bridgesChanges_.push_back(unitId);
}

std::vector<std::uint32_t> QBPDeviceServices::recordedBridgesChanges() const {
  std::lock_guard lock(mutex_);
  // The list is copied under the lock, so the caller's copy is unaffected by later records.
  return bridgesChanges_;
}

bool QBPDeviceServices::warpPointer(double x, double y) {
  std::shared_ptr<corvane::travex::TravexHostEnvironment> environment;
  try {
    environment = corvane::travex::CurrentHostEnvironment();
  } catch (const std::exception& e) {
    corv::trace("QBPDeviceImplementation", 0, "-- no cross-computer environment to move the pointer: %s", e.what());
    return false;
  }
  if (!environment || !environment->pointer) return false;
  // Coordinates are rounded to whole numbers, halves away from zero: 10.5 becomes 11.
  return environment->pointer->Warp({std::llround(x), std::llround(y)});
}
