/*
 * Answers update requests with a failure: the public calls differ in the product name and in the
 * message and result codes, and answerFailure logs and posts the notification before they return.
 */
#include "Mac/Daemon/app/UnavailableUpdateClient.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Platform/ipc/LogText.h"
#include "Platform/ipc/NotificationCenter.h"

namespace agent {

namespace {
constexpr const char* kTag = "SoftwareUpdater";
constexpr std::string_view kVideoPrefix = "video:";
}  // namespace

std::string UnavailableUpdateClient::productNameOf(const std::string& package) {
  // The prefix counts only at the start. "video:45068" gives "b00c_video", the decimal id turned
  // into at least four hex digits; text that is no number gives "0000_video". Other names pass
  // through unchanged.
  if (package.rfind(kVideoPrefix, 0) == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "%04lx_video", std::strtoul(package.c_str() + kVideoPrefix.size(), nullptr, 10));
    return name;
  }
  return package;
}

void UnavailableUpdateClient::answerFailure(std::uint32_t messageId, const std::string& productName,
                                            std::int64_t result) {
  // Numbers start at 1 and go up by one per request, so two answers for the same product can be
  // told apart.
  const std::int64_t contextId = nextContextId_++;
  // The agent said at its start that no updater is installed; each request is traced only.
  agentLog(kTag, 3, "%s request %lld for %s answered with its failure",
           messageId == kMessageInstall ? "install" : "download", static_cast<long long>(contextId),
           ipc::quotedForLog(productName).c_str());
  notifications_.post(kNotificationUpdater, {},
                      plist::Dictionary{{"message_id", std::uint64_t(messageId)},
                                        {"context_id", contextId},
                                        {"ipc_result", result},
                                        {"product_name", productName}});
}

void UnavailableUpdateClient::enqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>&) {
  answerFailure(kMessageDownload, "corvmgr", kDownloadFailure);
}

void UnavailableUpdateClient::enqueueFirmwarePackageRequest(std::uint64_t productId, const std::string&,
                                                            std::int32_t busType) {
  char name[48];
  // Product 0x1a2b on bus type 3 becomes "1a2b_fw_bt_3". The longest id and bus type still fit
  // into the 48 characters.
  std::snprintf(name, sizeof name, "%04llx_fw_bt_%d", static_cast<unsigned long long>(productId), busType);
  answerFailure(kMessageDownload, name, kDownloadFailure);
}

void UnavailableUpdateClient::enqueueCorvVelmoraPackageRequest() {
  answerFailure(kMessageDownload, "corvvelmora", kDownloadFailure);
}

void UnavailableUpdateClient::installCorvVelmoraPackage() {
  answerFailure(kMessageInstall, "corvvelmora", kInstallFailure);
}

void UnavailableUpdateClient::downloadPackage(const std::string& package, bool) {
  answerFailure(kMessageDownload, productNameOf(package), kDownloadFailure);
}

}  // namespace agent
