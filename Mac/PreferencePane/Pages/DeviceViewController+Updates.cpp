// DeviceViewController: the updater's result notifications, as the window hands them to
// every page it holds.

#include <array>

#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

// Turns an updater result, delivered as a dictionary, into log lines and, after a successful
// install, a picture reload. corvaneUpdateNotification reads the fields and branches on the
// message id; the ids that involve an install go on to updateProgressStatus, which matches the
// product against the page's image package. Nothing is stored between notifications.
constexpr const char* kTag = "DeviceViewController";

// The updater's result codes by "ipc_result", as the log names them.
constexpr std::array<const char*, 16> kResultNames{
    "NoUpdateAvailable",     "DownloadSuccess",          "DownloadFailure",
    "InstallSuccess",        "InstallFailure",           "DownloadInProgress",
    "InstallInProgress",     "NoInternetConnection",     "ReadyForInstallation",
    "NoneReadyForInstallation", "PendingUpdatesInstallComplete", "InstallCancelled",
    "PendingUpdatesSkipped", "ForcedAutomaticInstall",   "InstallRequiresElevation",
    "PayloadClearsPendingStatus"};

// The code is the table index, so the order of the names must stay: 3 gives InstallSuccess. A code
// outside 0 to 15, such as the -1 used for a missing result, gives an empty text.
const char* resultName(std::int64_t result) {
  return result >= 0 && result < static_cast<std::int64_t>(kResultNames.size()) ? kResultNames[result] : "";
}

}  // namespace

void DeviceViewController::corvaneUpdateNotification(const plist::Dictionary& userInfo) {
  if (userInfo.empty()) return;
  paneLog(kTag, 2, "[DeviceViewController corvaneUpdateNotification:] userInfo = %s",
          plist::Value(userInfo).describe().c_str());
  // The fallback is -1 because 0 is a real id: without the field, the notification takes the
  // unknown branch instead of being logged as a download.
  const std::int64_t messageId = userInfo.getInteger("message_id", -1);
  const std::int64_t contextId = userInfo.getInteger("context_id", 0);
  const std::int64_t result = userInfo.getInteger("ipc_result", -1);
  const std::string product = userInfo.getString("product_name");
  switch (messageId) {
    case 0:
      paneLog(kTag, 2, "  -- Download message, contextId = %d, productName = %s, result = %d (%s)", int(contextId),
              product.c_str(), int(result), resultName(result));
      break;
    case 1:
    case 2:
      paneLog(kTag, 2, "  -- %s message, contextId = %d, productName = %s, result = %d (%s)",
              messageId == 1 ? "Install" : "Download and install", int(contextId), product.c_str(), int(result),
              resultName(result));
      updateProgressStatus(product, result);
      break;
    default:
      paneLog(kTag, 2, "  -- Unknown message id %d.", int(messageId));
      break;
  }
}

// With the base's getImageProductName, the page of model 0x1B362 reloads for "1b362_image" with
// result 3; the match is exact, including the lower-case hex digits.
void DeviceViewController::updateProgressStatus(const std::string& productName, std::int64_t result) {
  if (result == 3 && !productName.empty() && productName == getImageProductName()) reloadDeviceImages();
}

}  // namespace prefpane
