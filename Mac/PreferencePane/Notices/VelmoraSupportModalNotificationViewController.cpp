/*
 * Gives the notice its default OK title and filters the agent's notifications, passing on to the
 * delegate only the device arrivals that the notice should answer.
 */
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr std::int64_t kDeviceArrivalNotification = 1;
constexpr const char* kVelmoraSupportKey = "velmoraSupport";
}  // namespace

VelmoraSupportModalNotificationViewController::VelmoraSupportModalNotificationViewController(
    const PaneResources& resources)
    : GenericModalNotificationViewController(resources) {
  setOkButtonTitle(paneLocalizedString(resources, "CONFIGURE NOW"));
}

void VelmoraSupportModalNotificationViewController::dataFromDaemon(const plist::Dictionary& userInfo) {
  const plist::Value* type = userInfo.get("notificationType");
  const plist::Value* velmora = userInfo.get(kVelmoraSupportKey);
  if (!type || type->readInteger() != kDeviceArrivalNotification) return;
  // The key must be present and false: a report that says nothing about support is ignored, just
  // like one that says true.
  if (!velmora || velmora->readBool() != false) return;
  // A notice shown without its second button does not add devices by itself either.
  if (delegate_ && hasCancelButton()) delegate_->addNewDevice();
}

}  // namespace prefpane
