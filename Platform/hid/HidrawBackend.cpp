#include "Platform/hid/HidrawBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <libudev.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Platform/hid/DriverHostFolder.h"
#include "Platform/hid/Log.h"
#include "Platform/hid/SysfsDevice.h"

namespace hid {
namespace {

constexpr size_t kMaxSysfsFile = 64 * 1024;

std::optional<std::string> readSysfsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  data.resize(kMaxSysfsFile);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

}  // namespace

HidrawBackend::HidrawBackend() : udev_(udev_new()) {
  if (!udev_) log(LogLevel::Error, "udev_new failed");
}

HidrawBackend::~HidrawBackend() {
  stopMonitor();
  if (udev_) udev_unref(udev_);
}

std::optional<DeviceInfo> HidrawBackend::describe(udev_device* hidraw) {
  const char* syspath = udev_device_get_syspath(hidraw);
  const char* devnode = udev_device_get_devnode(hidraw);
  if (!syspath || !devnode) return std::nullopt;
  udev_device* parent = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
  std::string parentPath;
  if (parent && udev_device_get_syspath(parent)) {
    parentPath = udev_device_get_syspath(parent);
  } else if (auto p = hidParentOfHidrawSyspath(syspath)) {
    parentPath = *p;
  } else {
    return std::nullopt;
  }
  auto uevent = readSysfsFile(parentPath + "/uevent");
  auto descriptor = readSysfsFile(parentPath + "/report_descriptor");
  if (!uevent || !descriptor) {
    log(LogLevel::Info, "cannot read sysfs files of " + parentPath);
    return std::nullopt;
  }
  std::string error;
  auto info = deviceInfoFromSysfs(parentPath, devnode, *uevent,
                                  std::span(reinterpret_cast<const uint8_t*>(descriptor->data()), descriptor->size()),
                                  &error);
  if (!info) log(LogLevel::Warning, "ignoring " + parentPath + ": " + error);
  return info;
}

std::vector<DeviceInfo> HidrawBackend::enumerate() {
  std::vector<DeviceInfo> out;
  if (!udev_) return out;
  std::vector<DeviceInfo> found;
  udev_enumerate* e = udev_enumerate_new(udev_);
  if (!e) return out;
  udev_enumerate_add_match_subsystem(e, "hidraw");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    const char* path = udev_list_entry_get_name(entry);
    udev_device* dev = udev_device_new_from_syspath(udev_, path);
    if (!dev) continue;
    if (auto info = describe(dev)) found.push_back(std::move(*info));
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  std::lock_guard lock(listedMutex_);
  cloneRule_.clear();
  listed_.clear();
  for (const auto& info : found) {
    cloneRule_.add(info.path, info.clonedHidId);
    listed_[info.path] = info;
  }
  for (auto& info : found)
    if (cloneRule_.visible(info.path)) out.push_back(std::move(info));
  return out;
}

void HidrawBackend::announceArrival(const DeviceInfo& info) {
  std::vector<std::string> hidden;
  bool visible = false;
  {
    std::lock_guard lock(listedMutex_);
    const bool known = listed_.contains(info.path);
    listed_[info.path] = info;
    if (known) return;
    auto added = cloneRule_.add(info.path, info.clonedHidId);
    hidden = std::move(added.hidden);
    visible = added.visible;
  }
  for (const auto& path : hidden)
    if (listener_.removed) listener_.removed(path);
  if (visible && listener_.arrived) listener_.arrived(info);
}

void HidrawBackend::announceRemoval(const std::string& path) {
  bool wasVisible = true;  // a node never listed is told as before
  std::optional<DeviceInfo> again;
  {
    std::lock_guard lock(listedMutex_);
    wasVisible = cloneRule_.visible(path);
    listed_.erase(path);
    if (auto real = cloneRule_.remove(path); real && listed_.contains(*real)) again = listed_[*real];
  }
  if (wasVisible && listener_.removed) listener_.removed(path);
  if (again && listener_.arrived) listener_.arrived(*again);
}

int HidrawBackend::startMonitor(Listener listener) {
  stopMonitor();
  if (!udev_) return -1;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) {
    log(LogLevel::Warning, "no udev monitor: arrivals and removals are not seen");
    return -1;
  }
  udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
  if (udev_monitor_enable_receiving(monitor_) < 0) {
    log(LogLevel::Warning, "udev monitor cannot receive");
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return -1;
  }
  listener_ = std::move(listener);
  return udev_monitor_get_fd(monitor_);
}

void HidrawBackend::dispatchMonitorEvents() {
  if (!monitor_) return;
  // The monitor's socket is non-blocking: receive until it is empty.
  while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
    std::string action = udev_device_get_action(dev) ? udev_device_get_action(dev) : "";
    if (action == "add") {
      if (auto info = describe(dev)) announceArrival(*info);
    } else if (action == "remove") {
      // The parent is gone from sysfs by now: its path follows from the node's.
      const char* syspath = udev_device_get_syspath(dev);
      if (auto parent = syspath ? hidParentOfHidrawSyspath(syspath) : std::nullopt) announceRemoval(*parent);
    }
    udev_device_unref(dev);
  }
}

void HidrawBackend::stopMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  listener_ = {};
}

std::string accessDeniedAdvice(const DeviceInfo& device) {
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendorId, device.productId);
  return "cannot open " + device.devnode + " (" + (device.product.empty() ? std::string("device") : device.product) +
         ", " + ids + "): this user has no access to it. Install the suite's udev rule, which grants the user at " +
         "the seat access to the maker's devices: run scripts/install-deps as root, or copy the build's " +
         "udev/70-corvane.rules to /etc/udev/rules.d/70-corvane-developer.rules (a name of its own: one named as " +
         "the package's rule would hide it) and run 'udevadm control --reload-rules && udevadm trigger'; " +
         "then plug the device in again.";
}

void HidrawBackend::tellAccessDenied(const DeviceInfo& device) {
  {
    std::lock_guard lock(toldMutex_);
    if (!toldAccessDenied_.insert(device.devnode).second) return;
  }
  log(LogLevel::Error, accessDeniedAdvice(device));
}

std::optional<std::string> HidrawBackend::driverService(const DeviceInfo& device) {
  if (device.path.empty()) return std::nullopt;
  // A clone is served on the socket of the real node it stands in for.
  const std::string hidId = device.clonedHidId.empty() ? hidIdOfPath(device.path) : device.clonedHidId;
  return findDriverSocket(kDriverHostFolder, hidId, driverHostUid());
}

OpenResult HidrawBackend::open(const DeviceInfo& device) {
  OpenResult r;
  if (device.devnode.empty()) return r;
  UniqueFd fd(::open(device.devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    if (error == EACCES || error == EPERM) tellAccessDenied(device);
    r.result = ioResultFromErrno(error);
    return r;
  }
  {
    std::lock_guard lock(toldMutex_);
    toldAccessDenied_.erase(device.devnode);
  }
  r.result = IoResult::Success;
  r.channel = std::make_unique<ReportChannel>(std::move(fd), device.maxInputReportSize);
  return r;
}

}  // namespace hid
