/*
 * Translates the plain integer results of the three operations into notification codes and log
 * names, with one table for each operation and a fallback for values its table lacks. The three
 * functions at the end all go through lookUp, so an unknown number is never rejected but comes out
 * as its operation's failure code.
 */
#include "CorvMgrUpdater/ResultCodes.h"

#include <array>

namespace purvek {
namespace {

struct CodeOf {
  int result;
  IpcCode code;
};

constexpr std::array kCheckCodes{
    CodeOf{0, {IpcResult::UpdateAvailable, "UpdateAvailable"}},
    CodeOf{1, {IpcResult::NoInternetConnection, "NoInternetConnection"}},
    CodeOf{2, {IpcResult::NoUpdateAvailable, "NoUpdateAvailable"}},
    CodeOf{3, {IpcResult::CheckNotPermitted, "CheckNotPermitted"}},
};
// The null name makes logStatus skip the line for a failed check; the code itself is still posted.
constexpr IpcCode kOtherCheck{IpcResult::CheckFailed, nullptr};

// Keyed by the downloader's result, not by DownloadResult, which numbers its outcomes differently:
// 1 is ForcedAutomaticInstall here but NoConnection there.
constexpr std::array kDownloadCodes{
    CodeOf{0, {IpcResult::DownloadSuccess, "DownloadSuccess"}},
    CodeOf{1, {IpcResult::ForcedAutomaticInstall, "ForcedAutomaticInstall"}},
    CodeOf{2, {IpcResult::NoUpdateAvailable, "NoUpdateAvailable"}},
    CodeOf{3, {IpcResult::NoInternetConnection, "NoInternetConnection"}},
    CodeOf{4, {IpcResult::DownloadInProgress, "DownloadInProgress"}},
};
constexpr IpcCode kOtherDownload{IpcResult::DownloadFailure, "DownloadFailure"};

// 7, 8 and 9 collapse into one code, so a listener cannot tell them apart; 3, 4 and 10 to 13 have
// no row and come out as kOtherInstall.
constexpr std::array kInstallCodes{
    CodeOf{0, {IpcResult::InstallSuccess, "InstallSuccess"}},
    CodeOf{1, {IpcResult::InstallInProgress, "InstallInProgress"}},
    CodeOf{2, {IpcResult::PayloadClearsPendingStatus, "PayloadClearsPendingStatus"}},
    CodeOf{5, {IpcResult::InstallRequiresElevation, "InstallRequiresElevation"}},
    CodeOf{6, {IpcResult::ReadyForInstallation, "ReadyForInstallation"}},
    CodeOf{7, {IpcResult::InstallCancelled, "InstallCancelled"}},
    CodeOf{8, {IpcResult::InstallCancelled, "InstallCancelled"}},
    CodeOf{9, {IpcResult::InstallCancelled, "InstallCancelled"}},
};
constexpr IpcCode kOtherInstall{IpcResult::InstallFailure, "InstallFailure"};

template <std::size_t N>
IpcCode lookUp(const std::array<CodeOf, N>& table, int result, IpcCode other) {
  for (const CodeOf& entry : table)
    if (entry.result == result) return entry.code;
  return other;
}

}  // namespace

IpcCode ipcCodeOfCheck(int checkResult) { return lookUp(kCheckCodes, checkResult, kOtherCheck); }
IpcCode ipcCodeOfDownload(int downloaderResult) { return lookUp(kDownloadCodes, downloaderResult, kOtherDownload); }
IpcCode ipcCodeOfInstall(int installResult) { return lookUp(kInstallCodes, installResult, kOtherInstall); }

}  // namespace purvek
