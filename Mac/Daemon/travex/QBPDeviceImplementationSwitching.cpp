// Host switching on the agent's side: the mouse sent to another computer, the timer that
// decides whether it left, the pointer of a mouse that arrives, and the notices (a host
// added, the mouse on its USB cable).

#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexKeyboardLink.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QB1814FeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"
#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Mac/Daemon/travex/TravexDeviceMac.h"
#include "Mac/Daemon/travex/TravexNoticeTexts.h"
#include "Platform/desktop/UserNotifications.h"

using namespace travex_keys;

namespace {

constexpr const char* kTag = QBPDeviceImplementation::kClassName;

}  // namespace

// Asks the mouse to change host, starts the timer that judges whether it left, and lets the
// keyboard follow. The return value speaks for the mouse alone; the keyboard's result is not
// passed on.
bool QBPDeviceImplementation::switchDeviceToHost(int hostIndex) {
  corv::trace(kTag, 3, "[QBPDeviceImplementation switchDeviceToHost: %d", hostIndex);
  auto* hosts = dynamic_cast<QB1814FeatureImplementation*>(
      device().getFeatureImplementationForFeatureID(QB1814FeatureImplementation::kFeatureID));
  const bool result = hosts && hosts->switchToHost(hostIndex);
  setupSwitchDeviceTimer();
  switchKeyboardDeviceToHost(hostIndex);
  return result;
}

// Restarts the wait from zero. The previous timer is cancelled first, so that after two quick
// switches only the later one is judged.
void QBPDeviceImplementation::setupSwitchDeviceTimer() {
  corv::trace(kTag, 3, "[QBPDeviceImplementation setupSwitchDeviceTimer]");
  killSwitchDeviceTimer();
  deviceSwitchTimerFired_ = false;
  deviceSwitchTimer_ = device().mainLoop().addTimer(kDeviceSwitchTimeout, [this] {
    // Set before the handler runs, so that killSwitchDeviceTimer can tell a timer that has run
    // from one still waiting and does not cancel the former.
    deviceSwitchTimerFired_ = true;
    onDeviceSwitchTimerFired();
  });
  if (deviceSwitchTimer_)
    corv::trace(kTag, 3, "-- device switch timer set to 0.25 seconds");
  else
    corv::trace(kTag, 0, "-- could not set up device switch timer!");
}

// Can be called in any state: only a waiting timer is cancelled, and in each case the handle and
// the flag return to their starting values.
void QBPDeviceImplementation::killSwitchDeviceTimer() {
  corv::trace(kTag, 3, "[QBPDeviceImplementation killSwitchDeviceTimer]");
  if (!deviceSwitchTimer_ || deviceSwitchTimerFired_) {
    corv::trace(kTag, 3, "-- no device switch timer currently active");
  } else {
    corv::trace(kTag, 3, "-- device switch timer has been removed");
    deviceSwitchTimer_->cancel();
  }
  deviceSwitchTimer_.reset();
  deviceSwitchTimerFired_ = false;
}

// Does not check whether the mouse left; it relies on the timer having been cancelled in that
// case. Reaching this point therefore means the switch did not happen, and the device is made
// active again so it can be switched anew.
void QBPDeviceImplementation::onDeviceSwitchTimerFired() {
  corv::trace(kTag, 3, "[QBPDeviceImplementation onDeviceSwitchTimerFired]");
  if (!joinedTravex()) return;
  corv::trace(kTag, 3,
              "-- device has not disconnected after a requested host switch. Considering device still active and able "
              "to switch host again.");
  travexDevice_->SetActive(true);
}

bool QBPDeviceImplementation::switchKeyboardDeviceToHost(int hostIndex) {
  // The sign is tested before the cast, because -1 would reach the link as host 4294967295.
  if (!travexKeyboardLink_ || hostIndex < 0) return false;
  return travexKeyboardLink_->OnHostSwitch(static_cast<std::uint32_t>(hostIndex));
}

// Switches one particular keyboard to a channel of its own, which need not be the mouse's host
// index. False without a keyboard, for channel -1, without a unique match or without the
// host-change feature.
bool QBPDeviceImplementation::switchKeyboardDeviceToHostKeyboardHostIndex(const corvane::travex::DeviceInfo* keyboard,
                                                                          int keyboardHostIndex) {
  if (!keyboard || keyboardHostIndex == -1) return false;
  auto matches = device_.liveObjects().matching([keyboard](QBDravikDevice& candidate) {
    corv::trace("QBPDeviceImplementation", 3,
                "[Travex] TravexKeyboardLink::SetKeyboardHost() -- trying to match PID 0x%08x and unitID 0x%08x",
                candidate.modelId(), candidate.unitId());
    // The model id alone would also fit a second keyboard of the same model, so the unit id has to
    // agree too.
    return candidate.modelId() == keyboard->deviceId && candidate.unitId() == keyboard->unitId;
  });
  // With no match there is nothing to switch, and with several it is unclear which is meant, so
  // both cases are refused.
  if (matches.size() != 1) return false;
  auto& target = *matches.front();
  corv::trace(kTag, 3, "-- switching keyboard %s (PID: 0x%08x unitID: 0x%08x) to keyboard host: %d",
              target.deviceName().c_str(), target.modelId(), target.unitId(), keyboardHostIndex);
  auto* hosts = dynamic_cast<QB1814FeatureImplementation*>(
      target.getFeatureImplementationForFeatureID(QB1814FeatureImplementation::kFeatureID));
  return hosts && hosts->switchToHost(keyboardHostIndex);
}

void QBPDeviceImplementation::setMousePointer(double x, double y) {
  if (!travex_) return;
  // Noted before the connection test, so the time is recorded even when the pointer is left where
  // it is.
  lastTravexIn_ = device().mainLoop().now();
  // A mouse that is already connected here may be in use, and moving the pointer would pull it
  // away from the user.
  if (device().isConnected()) {
    corv::trace(kTag, 1,
                "[QBPDeviceImplementation setMousePointer(%g, %g)] - cannot reposition mouse pointer because mouse "
                "device is already connected",
                x, y);
    return;
  }
  corv::trace(kTag, 3, "[QBPDeviceImplementation setMousePointer(%g, %g)] - mouse pointer repositioned.", x, y);
  if (!services().warpPointer(x, y))
    corv::trace(kTag, 0, "-- the pointer could not be moved: no desktop");
  // Posted even if the pointer could not be moved: it reports the switch of the device, not the
  // warp.
  deviceNotifications_.post(kNotificationDeviceSwitched, &device(),
                                                 plist::Dictionary{{kAnalyticsUnitId, device().unitId()}});
}

// Shows a notice naming the new computer and takes it away again after kHostAddedNoticeTime.
// Without desktop notices it only leaves a trace.
void QBPDeviceImplementation::showHostAddedNotice(const std::string& hostName) {
  QBFeatureServices& services = device().featureServices();
  desktop::UserNotifications* notices = services.userNotifications();
  if (!notices) {
    corv::trace(kTag, 1, "-- no desktop notices: the host-added notice is not shown");
    return;
  }
  desktop::UserNotice notice;
  notice.title = travex_notice_texts::text(services.texts(), "HostConnectedNotificationTitle");
  notice.informativeText = travex_notice_texts::text(services.texts(), "HostConnected", hostName);
  const std::uint32_t id = notices->deliver(notice);
  // An id of 0 gives nothing to remove later, so no timer is started.
  if (id == 0) return;
  device().mainLoop().addTimer(kHostAddedNoticeTime, [notices, id] { notices->remove(id); });
}

// Handles the mouse being put on its USB cable. It acts only on notification type 1 while the
// cached configuration is enabled, then shows the status item for the corded device and, the first
// time, a notice that travex is off.
void QBPDeviceImplementation::onDaemonNotification(const plist::Dictionary& userInfo) {
  if (userInfo.getInteger("notificationType") != 1 || !currentTravexSettings_) return;
  const plist::Dictionary* global = currentTravexSettings_->getDict("global_settings");
  if (!global || global->getInteger("enabled") == 0) return;
  // The corded mouse is looked up as a live device of its own by product, unit and USB bus. If it
  // is not there, nothing is posted.
  auto corded = device_.liveObjects().withModelIdUnitIdOnBusType(
      static_cast<std::uint32_t>(userInfo.getInteger("productId")),
      static_cast<std::uint32_t>(userInfo.getInteger("unitId")), kQBBusUSB);
  if (!corded) return;
  deviceNotifications_.post(kStatusItemShowHideNotification, corded.get(),
                                                 plist::Dictionary{{kStatusItemShowHideNotificationKey, true}});
  // No state and no host name are given here, unlike in updateTravexStatusItem, which always
  // passes a computed state.
  postStatusItemUpdate(*corded, std::nullopt, "");
  // The flag is in the global settings, so one notice covers all mice and holds across restarts.
  // The status item above is updated each time regardless.
  if (device().settingsStore().accessGlobalSettings().getBool(kGlobalUSBChargingTravexDisabled)) {
    corv::trace(kTag, 3, "Already posted travex disabled notification when corded.");
    return;
  }
  corv::trace(kTag, 3, "Posting USB charging - Travex Disabled event to UI");
  QBFeatureServices& services = device().featureServices();
  if (desktop::UserNotifications* notices = services.userNotifications()) {
    desktop::UserNotice notice;
    notice.title = travex_notice_texts::text(services.texts(), "TRAVEX_DISABLED_NOTIFICATION_TITLE");
    notice.informativeText = travex_notice_texts::text(services.texts(), "TRAVEX_DISABLED_NOTIFICATION_BODY");
    notice.otherButtonTitle = travex_notice_texts::text(services.texts(), "TRAVEX_DISABLED_NOTIFICATION_CLOSE");
    notice.userInfo = plist::Dictionary{
        {"NotificationSender", "com.corvane.brivel.daemon.USBChargingTravexDisabled.notification"},
        {"YMApplicationDelegate", services.applicationDelegateAddress()},
        {"NotificationName", "usbChargingTravexDisabled"}};
    notices->deliver(notice);
  }
  rememberUSBChargingTravexDisabledNotificationAlreadyPresentedEvent(true);
}

// Writes the flag that onDaemonNotification tests; passing false lets the notice appear again.
void QBPDeviceImplementation::rememberUSBChargingTravexDisabledNotificationAlreadyPresentedEvent(bool presented) {
  device().settingsStore().updateGlobalSettings(plist::Dictionary{{kGlobalUSBChargingTravexDisabled, presented}});
}
