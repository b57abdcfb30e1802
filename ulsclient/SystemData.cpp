#include "ulsclient/SystemData.h"

#include <sys/utsname.h>

#include <cstdio>

namespace uls::OSData {

nlohmann::json GetOSData() {
  unsigned major = 0, minor = 0, patch = 0;
  utsname name{};
  if (::uname(&name) == 0) std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch);
  nlohmann::json data = nlohmann::json::object();
  data["ostype"] = "linux";
  data["osmajor"] = major;
  data["osminor"] = minor;
  data["osbuild"] = patch;
  return data;
}

}  // namespace uls::OSData
