#include "Mac/Daemon/updates/PackageHistory.h"

#include <fcntl.h>
#include <unistd.h>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"
#include "Platform/plist/File.h"

namespace Corvane::KDeviceMgr::KUpdater::Records {

namespace {

constexpr const char* kFileName = "PackageHistory.log";

// A value's name (or none) before its number in parentheses.
std::string named(const char* const* names, std::size_t count, std::uint16_t value) {
  return (value < count && names[value] ? names[value] : "") + ("(" + std::to_string(value) + ")");
}

}  // namespace

PackageHistory::PackageHistory() : PackageHistory(PathUtils::GetUpdatesFolder()) {}

PackageHistory::PackageHistory(const std::filesystem::path& updatesFolder, Clock now) : now_(std::move(now)) {
  if (!now_) now_ = [] { return std::time(nullptr); };
  if (updatesFolder.empty()) return;
  if (auto made = plist::makeFolders(updatesFolder); !made) {
    UPDATER_CLIENT_LOG(0, "PackageHistory - %s", made.error().c_str());
    return;
  }
  const std::filesystem::path path = updatesFolder / kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || !(file_ = ::fdopen(fd, "a+"))) {
    if (fd >= 0) ::close(fd);
    UPDATER_CLIENT_LOG(0, "PackageHistory - cannot open %s; results are not logged there", path.c_str());
  }
}

PackageHistory::~PackageHistory() {
  if (file_) std::fclose(file_);
}

std::string PackageHistory::ConvertAutomaticToString(bool automatic) {
  return automatic ? "AutomaticRequest" : "ManualRequest";
}

std::string PackageHistory::ConvertActionToString(std::uint16_t action) {
  static constexpr const char* kNames[] = {"Nothing ", "DownloadUpdate ", "InstallUpdate ", "DownloadInstallUpdate "};
  return named(kNames, std::size(kNames), action);
}

std::string PackageHistory::ConvertUpdaterResultToString(std::uint16_t result) {
  static constexpr const char* kNames[] = {
      "NoUpdateAvailable ", "DownloadSuccess ",    "DownloadFailure ", "InstallSuccess ",
      "InstallFailure ",    "DownloadInProgress ", "InstallInProgress ", "NoInternetConnection ",
      nullptr,              nullptr,               nullptr,            nullptr,
      nullptr,              nullptr,               "InstallRequiresElevation", "PayloadClearsPendingStatus",
  };
  return named(kNames, std::size(kNames), result);
}

bool PackageHistory::AppendHistory(std::uint32_t, const std::string& applicationName,
                                   const std::string& applicationVersion, const std::string& productName,
                                   const std::string& productVersion, bool automatic, std::uint16_t action,
                                   std::uint16_t updaterResult, bool completed) {
  if (updaterResult == 0 || !file_) return file_ != nullptr;
  const std::time_t now = now_();
  std::tm local{};
  ::localtime_r(&now, &local);
  char time[64];
  if (!::asctime_r(&local, time)) time[0] = '\0';
  std::fprintf(file_, "%s \t%s \t%s \t%s \t%s \t%s \t%s \t%s ", time, applicationName.c_str(),
               applicationVersion.c_str(), productName.c_str(), productVersion.c_str(),
               ConvertAutomaticToString(automatic).c_str(), ConvertActionToString(action).c_str(),
               ConvertUpdaterResultToString(updaterResult).c_str());
  if (completed) std::fputs("\tcompleted", file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  return true;
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Records
