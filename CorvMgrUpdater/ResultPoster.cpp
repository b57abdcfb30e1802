/*
 * Turns the integer result of a check, download or install into one dictionary and delivers it by
 * two routes. The public methods pick the code through the tables of ResultCodes, log it where
 * that applies and hand over to post, which tries the agent's channel first and the notification
 * center second. A refused send or a standard exception is logged and not returned, so the caller
 * does not learn whether the result arrived.
 */
#include "CorvMgrUpdater/ResultPoster.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "CorvMgrUpdater/ResultCodes.h"
#include "CorvMgrUpdater/UpdaterLog.h"
#include "Mac/Common/OtherAdditions/UpdaterResults.h"

namespace purvek {
namespace {

using updater::kJobTag;

void logStatus(const RequestInfo& request, const IpcCode& code, int level) {
  if (code.name)
    corv::trace(kJobTag, level, "purvek::IPC::PostResult(product name: %s) status = %s", request.productName.c_str(),
                code.name);
}

}  // namespace

void IPC::post(const RequestInfo& request, std::int32_t code, const char* extraKey, plist::Value extra) {
  plist::Dictionary userInfo;
  userInfo.set("message_id", request.messageId);
  userInfo.set("context_id", request.contextId);
  userInfo.set("ipc_result", code);
  userInfo.set(extraKey, std::move(extra));
  userInfo.set("product_name", request.productName);
  // A negative descriptor skips the channel, and a failed send does not stop the notification
  // below.
  if (resultFd_ >= 0 && !sendResult(resultFd_, userInfo))
    corv::trace(kJobTag, 0, "purvek::IPC::PostResult - the agent's channel did not take the result: %s",
                std::strerror(errno));
  // Keeps a failing bus from unwinding into the operation that reported the result.
  try {
    center_.post(kUpdaterNotification, {}, userInfo);
  } catch (const std::exception& error) {
    corv::trace(kJobTag, 0, "purvek::IPC::PostResult - cannot post: %s", error.what());
  }
}

void IPC::PostResult(const RequestInfo& request, int downloaderResult, int checkResult) {
  const IpcCode code = ipcCodeOfCheck(checkResult);
  logStatus(request, code, 2);
  (void)downloaderResult;  // the code is the check's
  post(request, static_cast<std::int32_t>(code.code), "exit_code", 0);
}

void IPC::PostResult(const RequestInfo& request, int downloaderResult, int downloadResult, int percentage) {
  const IpcCode code = ipcCodeOfDownload(downloaderResult);
  // Any value absent from the table becomes DownloadFailure, so the log keeps the number, for
  // example 9, that the posted code no longer carries.
  if (code.code == IpcResult::DownloadFailure) {
    corv::trace(kJobTag, 0, "purvek::IPC::PostResult(product name: %s) status = DownloadFailure (downloaderResult = %d)",
                request.productName.c_str(), downloaderResult);
  } else if (code.code != IpcResult::DownloadInProgress) {
    // Progress steps do not get here, which keeps each new percentage out of the log.
    logStatus(request, code, code.code == IpcResult::NoInternetConnection ? 0 : 2);
  }
  (void)downloadResult;  // not transmitted: the code comes from the downloader's result
  post(request, static_cast<std::int32_t>(code.code), "percent_progress", percentage);
}

void IPC::PostInstallResult(const RequestInfo& request, int installResult, std::uint32_t exitCode) {
  const IpcCode code = ipcCodeOfInstall(installResult);
  logStatus(request, code, 2);
  post(request, static_cast<std::int32_t>(code.code), "exit_code", exitCode);
}

}  // namespace purvek
