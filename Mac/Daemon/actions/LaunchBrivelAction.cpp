/*
 * Opens the settings window for the model of the given device and lists the action class under
 * task 626.
 */
#include "Mac/Daemon/actions/LaunchBrivelAction.h"

#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

void QBLaunchBrivelAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                 QBDravikDevice* device, std::int32_t) {
  // The model id comes from the device, so without one there is no page to open.
  if (!device) {
    corv::trace("QBLaunchBrivelAction", 1, "-- no device to open the settings window for");
    return;
  }
  // A platform without a launcher is allowed: the request is recorded as a no-op instead.
  if (!context.platform.launcher) {
    recordNoOp("QBLaunchBrivelAction", "LaunchSettingsWindow");
    return;
  }
  launchSettingsWindowForModelId(*context.platform.launcher, device->modelId());
}

const ActionClassRows& launchBrivelActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBLaunchBrivelAction>(), 626},
  };
  return rows;
}
