#include "Mac/Daemon/features/hosts/CurrentHostSystem.h"

#include <sys/utsname.h>

#include <cctype>
#include <mutex>

#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"

namespace current_host_system {
namespace {
std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<std::string()>& source() {
  static std::function<std::string()> release;
  return release;
}
std::string kernelRelease() {
  utsname name{};
  return uname(&name) == 0 ? std::string(name.release) : std::string();
}
}  // namespace

unsigned osType() { return kOSTypeLinux; }

std::string osVersion() {
  std::function<std::string()> release;
  {
    std::lock_guard lock(sourceMutex());
    release = source();
  }
  return versionFromRelease(release ? release() : kernelRelease());
}

void setReleaseSource(std::function<std::string()> release) {
  std::lock_guard lock(sourceMutex());
  source() = std::move(release);
}

std::string versionFromRelease(const std::string& release) {
  if (release.empty() || !std::isdigit(static_cast<unsigned char>(release.front()))) return {};
  std::int64_t major = 0, minor = 0, patch = 0;
  if (!VersionUtil::parseMajorVersionMinorVersionPatchVersion(release, &major, &minor, &patch)) return {};
  std::string text = std::to_string(major) + "." + std::to_string(minor);
  if (patch != 0) text += "." + std::to_string(patch);
  return text;
}

}  // namespace current_host_system
