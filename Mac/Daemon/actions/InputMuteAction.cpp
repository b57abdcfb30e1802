/*
 * Toggles the microphones through the context and lists the action class under task 241.
 */
#include "Mac/Daemon/actions/InputMuteAction.h"

#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/MicrophoneMuting.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

void QBInputMuteAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                              QBDravikDevice* device, std::int32_t) {
  // A call without a device still toggles; it passes false because there is no device to ask for
  // the notification setting.
  context.microphones.toggle(device && device->isMuteMicrophoneNotificationEnabled());
}

const ActionClassRows& inputMuteActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBInputMuteAction>(), 241},
  };
  return rows;
}
