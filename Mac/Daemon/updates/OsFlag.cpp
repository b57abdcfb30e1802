#include "Mac/Daemon/updates/OsFlag.h"

#include <regex>

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"

namespace Corvane::KDeviceMgr::KUpdater::OsFlag {

std::string OsBitFromSystem() { return "64"; }

std::string OsFlagFromSystem() { return OsFlagFromSystem(SystemVersionUtil()); }

std::string OsFlagFromSystem(const SystemVersionUtil& system) {
  static const std::regex kVersion("^([0-9]+\\.[0-9]+(?:\\.[0-9]+)?)$", std::regex::icase);
  const std::string version = purvek::trim(system.OSVersionString(), " \t");
  return std::regex_match(version, kVersion) ? version : "0.0";
}

}  // namespace Corvane::KDeviceMgr::KUpdater::OsFlag
