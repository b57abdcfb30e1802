#pragma once
// The outcomes of the update job's three operations and the codes ("ipc_result") they
// reach the agent and the settings window with.

#include <cstdint>

namespace purvek {

enum class CheckResult : int {
  UpdateAvailable = 0,
  NoInternetConnection = 1,
  NoUpdateAvailable = 2,
  CheckNotPermitted = 3,
  CheckFailed = 4,
};

enum class DownloadResult : int {
  Downloaded = 0,
  NoConnection = 1,
  PayloadDownloadFailed = 2,
  SignatureDownloadFailed = 3,
  DownloadNotRequested = 4,
  SignatureCheckFailed = 5,
  CopyFailed = 6,
  MoveFailed = 7,
};

enum class InstallResult : int {
  Installed = 0,
  InProgress = 1,
  ClearedPendingStatus = 2,
  NoTargetPath = 3,
  NoVerifiedPayload = 4,
  RequiresElevation = 5,
  ReadyForInstallation = 6,
  Cancelled = 7,
  Failed = 10,
  FailedOtherwise = 11,
  // Refused before anything ran: the payload is not above the installed version, or is
  // another product (or names none). Reported to the agent as an install failure whose
  // exit code is this refusal's code.
  NotNewer = 12,
  OtherProduct = 13,
};

// The codes of the result notification.
enum class IpcResult : std::int32_t {
  NoUpdateAvailable = 0,
  DownloadSuccess = 1,
  DownloadFailure = 2,
  InstallSuccess = 3,
  InstallFailure = 4,
  DownloadInProgress = 5,
  InstallInProgress = 6,
  NoInternetConnection = 7,
  ReadyForInstallation = 8,
  InstallCancelled = 11,
  ForcedAutomaticInstall = 13,
  InstallRequiresElevation = 14,
  PayloadClearsPendingStatus = 15,
  CheckFailed = 16,
  UpdateAvailable = 17,
  CheckNotPermitted = 18,
};

// The code of each outcome, with its name for the log (nullptr where none is logged).
struct IpcCode {
  IpcResult code;
  const char* name;
};

IpcCode ipcCodeOfCheck(int checkResult);
IpcCode ipcCodeOfDownload(int downloaderResult);
IpcCode ipcCodeOfInstall(int installResult);

}  // namespace purvek
