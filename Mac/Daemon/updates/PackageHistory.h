#pragma once
// "PackageHistory.log" in the Updates folder: one entry per updater result but "no update
// available", for people to read when an update went wrong. Each entry is the local time
// (asctime form, its own line), then " \t" before each of application name and version,
// product name and version, request kind, action and result, each followed by a blank,
// "\tcompleted" when the result ended its session, and a newline. Appended (0600) and
// flushed entry by entry.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace Corvane::KDeviceMgr::KUpdater::Records {

class PackageHistory {
 public:
  using Clock = std::function<std::time_t()>;

  // The file in PathUtils' Updates folder.
  PackageHistory();
  // The file in `updatesFolder`, stamped with `now`.
  explicit PackageHistory(const std::filesystem::path& updatesFolder, Clock now = {});
  virtual ~PackageHistory();
  PackageHistory(const PackageHistory&) = delete;
  PackageHistory& operator=(const PackageHistory&) = delete;

  // Whether the log is open; nothing is written for result 0.
  bool AppendHistory(std::uint32_t contextId, const std::string& applicationName,
                     const std::string& applicationVersion, const std::string& productName,
                     const std::string& productVersion, bool automatic, std::uint16_t action,
                     std::uint16_t updaterResult, bool completed);

  static std::string ConvertAutomaticToString(bool automatic);
  static std::string ConvertActionToString(std::uint16_t action);
  static std::string ConvertUpdaterResultToString(std::uint16_t result);

 private:
  std::FILE* file_ = nullptr;
  Clock now_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Records
