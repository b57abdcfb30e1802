#pragma once
// This computer as a multi-host device's host slot describes it: its operating-system type
// (3, Linux) and its version, the kernel release's leading numbers ("6.1.0-18-amd64" gives
// "6.1"; a non-zero patch is kept: "5.15.7"). Tests replace the version.

#include <functional>
#include <string>

namespace current_host_system {

inline constexpr unsigned kOSTypeLinux = 3;

unsigned osType();
std::string osVersion();
// Null restores the kernel's release (uname).
void setReleaseSource(std::function<std::string()> release);
// "major.minor" or "major.minor.patch" from a release text; empty when it has no number.
std::string versionFromRelease(const std::string& release);

}  // namespace current_host_system
