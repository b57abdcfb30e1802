// PrefsPane: the agent's device notifications, dispatched by type onto the device list, and
// the updater's result notifications, handed to the pages.

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {

// Turns the agent's loosely typed user info into device list changes, log lines and calls on the
// pages. dataFromDaemon reads the ids, lets the type choose the list update, then passes the same
// dictionary on to the pages whatever the type was. The list is updated first, so the page lookup
// afterwards sees what that update left. updaterNotification does no such routing and reaches each
// cached page.
constexpr const char* kTag = "PrefsPane";

// The agent's notification types, by name as the log writes them.
const char* notificationTypeName(std::int64_t type) {
  // The position is the type number, so the empty seventh entry has to stay: without it, type 7
  // would be logged under the name of type 8.
  static const char* const names[] = {"QBDaemonNotifUnknown",          "QBDaemonNotifNewDeviceArrived",
                                      "QBDaemonNotifDeviceRemoved",    "QBDaemonNotifConnStateChanged",
                                      "QBDaemonNotifBatteryStateChanged", "QBDaemonNotifStop",
                                      "",                              "QBDaemonNotifSettingsChanged",
                                      "QBDaemonNotifHostConnectionChanged", "QBDaemonNotifHostAdded"};
  // The bound repeats the table's length and must grow with it. Types such as -1 or 10 give an
  // empty string, which is still fit for %s.
  return type >= 0 && type < 10 ? names[type] : "";
}

// An id of the user info: an unsigned 32-bit number, else 0.
std::uint32_t idOf(const plist::Dictionary& userInfo, const char* key) {
  const plist::Value* value = userInfo.get(key);
  // A missing key, a value of another type and a number out of range all end as 0, so callers
  // cannot tell them from a real 0.
  if (!value || !value->isInteger()) return 0;
  const std::int64_t n = value->readInteger().value_or(0);
  // Checked before the cast, which would wrap: 0x100000001 would become 1 and -1 would become
  // 0xFFFFFFFF, each a plausible id.
  return n >= 0 && n <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(n) : 0;
}

}  // namespace

void PrefsPane::dataFromDaemon(const plist::Dictionary& userInfo) {
  const plist::Value* typeValue = userInfo.get("notificationType");
  // -1 matches no case, so a missing or non-integer type lands in the default branch.
  const std::int64_t type = typeValue && typeValue->isInteger() ? typeValue->readInteger().value_or(-1) : -1;
  const std::uint32_t pid = idOf(userInfo, "productId");
  const std::uint32_t unitId = idOf(userInfo, "unitId");
  const std::uint32_t extendedModelId = idOf(userInfo, "extendedModelId");
  const plist::Value* velmora = userInfo.get("velmoraSupport");
  const bool velmoraSupport = velmora && velmora->isBool() && velmora->readBool().value_or(false);
  const bool showAll = showAllDevices();

  switch (type) {
    case 1:
      paneLog(kTag, 3,
              "PrefsPane::daemonNotification - QBDaemonNotifNewDeviceArrived (pid = 0x%08x, unitId = 0x%08x, "
              "extendedModelId = 0x%04x, velmoraSupport = %d)",
              pid, unitId, extendedModelId, velmoraSupport);
      // With all devices shown, arrival and removal only refresh the entry's status; otherwise
      // they add to the list or take from it.
      if (showAll) updateDeviceStatusForPidWithExtendedModelId(pid, extendedModelId);
      else addDevicePIDForCoalescedAddOperation(pid, extendedModelId);
      break;
    case 2:
      paneLog(kTag, 3,
              "PrefsPane::daemonNotification - QBDaemonNotifDeviceRemoved (pid = 0x%08x, unitId = 0x%08x, "
              "extendedModelId = 0x%04x)",
              pid, unitId, extendedModelId);
      if (showAll) updateDeviceStatusForPidWithExtendedModelId(pid, extendedModelId);
      else removeDeviceByPidVelmoraSupport(pid, velmoraSupport);
      break;
    case 3:
    case 4:
      paneLog(kTag, 3, "PrefsPane::daemonNotification - %s (pid = 0x%08x, unitId = 0x%08x, extendedModelId = 0x%04x)",
              notificationTypeName(type), pid, unitId, extendedModelId);
      updateDeviceStatusForPidWithExtendedModelId(pid, extendedModelId);
      break;
    case 7: {
      paneLog(kTag, 3, "PrefsPane::daemonNotification - %s (pid = 0x%08x, unitId = 0x%08x)", notificationTypeName(type),
              pid, unitId);
      paneLog(kTag, 3, "-- data:");
      const plist::Value* data = userInfo.get("data");
      const std::string text = data ? data->describe() : std::string("(null)");
      size_t start = 0;
      // The <= lets text ending in a newline log its last, empty line: for "a\n", start becomes 2,
      // equal to the size, where substr is still valid. Empty text logs one blank line.
      while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        paneLog(kTag, 3, "%s", text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
      }
      break;
    }
    case 8: {
      const plist::Dictionary* data = userInfo.getDict("data");
      paneLog(kTag, 3, "-- host: %s connected: %s", data ? data->getString("hostId").c_str() : "",
              data && data->getBool("hostConnected") ? "YES" : "NO");
      break;
    }
    case 9:
      paneLog(kTag, 3, "PrefsPane::daemonNotification - QBDaemonNotifHostAdded (pid = 0x%08x)", pid);
      break;
    // Types 0, 5 and 6 come here too; they change no device but are still forwarded below.
    default:
      paneLog(kTag, 3, "PrefsPane::daemonNotification - unknown notification %ld", long(type));
      break;
  }

  // Every notification goes on to the cached page of its product id, and those for the
  // global settings to the page shown.
  if (DeviceViewController* page = findControllerByPid(pid)) page->dataFromDaemonViaVC(userInfo);
  if (currentViewController_ && pid == kDaemonGlobalSettingsKey) currentViewController_->dataFromDaemonViaVC(userInfo);
  // And device notifications to the successor-product notice while it is up.
  if (VelmoraSupportModalNotificationViewController* notice = velmoraSupportNotificationController())
    notice->dataFromDaemon(userInfo);
}

// Runs directly over the page map, so a page must not remove its own entry during the call.
void PrefsPane::updaterNotification(const plist::Dictionary& userInfo) {
  for (const auto& [pid, page] : viewControllersDict_)
    if (page) page->corvaneUpdateNotification(userInfo);
}

}  // namespace prefpane
