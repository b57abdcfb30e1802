#pragma once
// The system the updater is asked about: its word size and its version.

#include <string>

class SystemVersionUtil;

namespace Corvane::KDeviceMgr::KUpdater::OsFlag {

// Always "64".
std::string OsBitFromSystem();
// The system's version when it is two or three dotted numbers ("22.04", "11.7.10"),
// else "0.0". Read from `system` each call.
std::string OsFlagFromSystem();
std::string OsFlagFromSystem(const SystemVersionUtil& system);

}  // namespace Corvane::KDeviceMgr::KUpdater::OsFlag
