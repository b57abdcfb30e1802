#include "ulsclient/SystemData.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Common/OtherAdditions/RootVolumeEncryption.h"
#include "ulsclient/Debug.h"
#include "ulsclient/Monitors.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"

namespace uls {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr size_t kModelLimit = 130;
constexpr auto kCacheLife = std::chrono::milliseconds(60000);

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::uint64_t numberIn(const fs::path& file) {
  const std::string text = firstLine(file);
  return std::strtoull(text.c_str(), nullptr, 10);
}

std::string trimmed(std::string text) {
  const auto begin = text.find_first_not_of(" \t");
  const auto end = text.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The fields of the first processor in /proc/cpuinfo, by name.
std::map<std::string, std::string> firstProcessor(const fs::path& root) {
  std::map<std::string, std::string> fields;
  std::ifstream in(root / "proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (trimmed(line).empty()) {
      if (!fields.empty()) break;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    fields.emplace(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  }
  return fields;
}

json processor(const fs::path& root) {
  auto fields = firstProcessor(root);
  auto number = [&](const char* key) { return std::strtoull(fields[key].c_str(), nullptr, 10); };
  const fs::path cpufreq = root / "sys/devices/system/cpu/cpu0/cpufreq";
  // cpufreq counts kHz.
  const std::uint64_t current = numberIn(cpufreq / "scaling_cur_freq") / 1000;
  const std::uint64_t maximum = numberIn(cpufreq / "cpuinfo_max_freq") / 1000;
  double load = 0;
  std::istringstream(firstLine(root / "proc/loadavg")) >> load;
  return {{"name", fields["model name"]},
          {"manufacturer", fields["vendor_id"]},
          {"numberofcores", number("cpu cores")},
          {"family", number("cpu family")},
          {"currentclockspeed", current},
          {"maxclockspeed", maximum},
          {"loadpercentage", static_cast<std::int64_t>(load)}};
}

std::string physicalMemory() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return "0";
  const std::uint64_t bytes = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
  return std::to_string(bytes >> 20);
}

std::string bootTime(const fs::path& root) {
  std::ifstream in(root / "proc/stat");
  std::string line;
  std::time_t boot = 0;
  while (std::getline(in, line))
    if (line.rfind("btime ", 0) == 0) boot = static_cast<std::time_t>(std::strtoll(line.c_str() + 6, nullptr, 10));
  std::tm local{};
  ::localtime_r(&boot, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The locale of the user's messages: "en_US" of "en_US.UTF-8@euro".
std::string localeIdentifier() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string id = value;
    return id.substr(0, id.find_first_of(".@"));
  }
  return "";
}

std::string dmiValue(const fs::path& root, const char* name, size_t limit = std::string::npos) {
  return trimmed(firstLine(root / "sys/class/dmi/id" / name)).substr(0, limit);
}

long timeZoneMinutes(const Seams& seams) {
  const std::time_t now = WallClock::to_time_t(seams.now());
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_gmtoff / 60;
}

json monitorList() {
  json list = json::array();
  for (const Monitor& m : monitors())
    list.push_back({{"vidhorz", m.width}, {"vidvert", m.height}, {"vidref", 0}, {"vidbits", m.bitsPerPixel}});
  return {{"a", list}};
}

}  // namespace

namespace OSData {

void GetOSVersionOnly(json& data, const Seams& seams) {
  const OperatingSystemVersion version = SystemVersionUtil(seams.systemRoot).operatingSystemVersion();
  data["ostype"] = "linux";
  data["osmajor"] = version.majorVersion;
  data["osminor"] = version.minorVersion;
  data["osbuild"] = version.patchVersion;
}

int GetOSData(json& data, const Seams& seams) {
  const fs::path root = seams.systemRoot;
  GetOSVersionOnly(data, seams);
  data["cpu"] = {{"a", json::array({processor(root)})}};
  data["physmem"] = physicalMemory();
  data["boottime"] = bootTime(root);
  data["lang"] = localeIdentifier();
  data["model"] = dmiValue(root, "product_name", kModelLimit);
  data["manufacturer"] = dmiValue(root, "sys_vendor");
  data["tzoffset"] = timeZoneMinutes(seams);
  data["monitors"] = monitorList();
  GetVIDPIDS(data, seams);
  data["filevaulton"] = FileVaultStatus(seams);
  return 0;
}

std::string FileVaultStatus(const Seams& seams) {
  switch (RootVolumeEncryption(seams.systemRoot).status()) {
    case RootVolumeEncryption::Status::Encrypted: return "true";
    case RootVolumeEncryption::Status::NotEncrypted: return "false";
    case RootVolumeEncryption::Status::Unknown: break;
  }
  return "none";
}

int GetVIDPIDS(json& data, const Seams& seams) {
  // The USB devices proper (not their interfaces) are the entries with a vendor id.
  const fs::path devices = fs::path(seams.systemRoot) / "sys/bus/usb/devices";
  std::error_code ec;
  fs::directory_iterator it(devices, ec);
  if (ec) return -1;
  std::vector<std::string> ids;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path entry = it->path();
    const std::string vendor = trimmed(firstLine(entry / "idVendor"));
    const std::string product = trimmed(firstLine(entry / "idProduct"));
    if (vendor.empty() || product.empty()) continue;
    char text[32];
    std::snprintf(text, sizeof text, "VID_%04lX&PID_%04lX", std::strtoul(vendor.c_str(), nullptr, 16),
                  std::strtoul(product.c_str(), nullptr, 16));
    ids.emplace_back(text);
  }
  // Listed in the order of the bus and port names, as the kernel numbers them.
  std::sort(ids.begin(), ids.end());
  data["usb"] = {{"a", ids}};
  return 0;
}

int GetDiskFree(const std::string& filePath, const Seams& seams) {
  return seams.diskFree(fs::path(filePath).parent_path().string());
}

}  // namespace OSData

json SystemData::collect() {
  debug_.line("start system data collect");
  {
    std::lock_guard cached(cacheMutex_);
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(seams_.now() - cachetime_);
    if (age <= kCacheLife) {
      debug_.line("return system cache");
      return cachesysdata_;
    }
  }
  std::unique_lock gathering(deviolk_, std::try_to_lock);
  if (!gathering.owns_lock()) {
    std::lock_guard cached(cacheMutex_);
    return cachesysdata_;
  }
  debug_.line("bg get vurov");
  const auto start = std::chrono::steady_clock::now();
  json data = json::object();
  seams_.gatherDevices(data);
  std::int64_t at = 0;
  {
    std::lock_guard cached(cacheMutex_);
    cachesysdata_ = data;
    cachetime_ = seams_.now();
    at = std::chrono::duration_cast<std::chrono::seconds>(cachetime_.time_since_epoch()).count();
  }
  debug_.line("bg got vurov");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  gathering.unlock();
  OSData::GetOSData(data, seams_);
  data["uploadid"] = registry_.uploadid();
  debug_.format("CollectSystemData took %u ms", static_cast<unsigned>(took.count()));
  debug_.raw("at " + std::to_string(at));
  return data;
}

}  // namespace uls
