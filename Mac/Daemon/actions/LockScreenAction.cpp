/*
 * Ends the running actions of the context's devices, asks the platform to lock the session, and
 * registers the action class for its task.
 */
#include "Mac/Daemon/actions/LockScreenAction.h"

#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace {
constexpr const char* kTag = "QBLockScreenAction";
}

void QBLockScreenAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                               std::int32_t) {
  for (const auto& device : context.devices.all()) device->terminateAllRunningActions();
  corv::trace(kTag, 2, "Going to lock the current user session!");
  corv::trace(kTag, 2, "All devices will appear disconnected to the daemon.");
  // A platform without a session lock and a lock() that returns false take the same path: one
  // trace and a return. The actions ended above stay ended.
  if (!context.platform.sessionLock || !context.platform.sessionLock->lock()) {
    corv::trace(kTag, 0, "-- the session could not be locked");
    return;
  }
  corv::trace(kTag, 2, "screen is Locked");
}

const ActionClassRows& lockScreenActionClasses() {
  // Built on the first call; later calls return a reference to the same rows.
  static const ActionClassRows rows = {
      {actionClass<QBLockScreenAction>(), 68},
  };
  return rows;
}
