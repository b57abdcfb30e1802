#include "Mac/Driver/UdevHidRegistry.h"

#include <libudev.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Mac/Driver/Log.h"
#include "Platform/hid/CloneRule.h"
#include "Platform/hid/SysfsDevice.h"

namespace driverclient {

namespace {

std::optional<std::string> readFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(limit);
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace

std::optional<HidEntry> hidEntryFromSysfsFolder(const std::string& syspath, uint32_t vendorId) {
  const auto uevent = readFile(syspath + "/uevent", 16384);
  const auto descriptor = readFile(syspath + "/report_descriptor", 4096);
  if (!uevent || !descriptor) return std::nullopt;
  std::string error;
  const auto info = hid::deviceInfoFromSysfs(
      syspath, "", *uevent,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(descriptor->data()), descriptor->size()), &error);
  if (!info) {
    log("hid device " + syspath + " skipped: " + error);
    return std::nullopt;
  }
  if (info->vendorId != vendorId || info->transport != hid::kTransportBluetooth) return std::nullopt;
  return hidEntryFromDeviceInfo(*info);
}

namespace {

// The hid id a registry entry is a clone of (a clone goes by the real node's), empty for no clone.
std::string clonedHidIdOf(const HidEntry& entry) {
  return entry.hidId == hid::hidIdOfPath(entry.path) ? "" : entry.hidId;
}

}  // namespace

UdevHidRegistry::UdevHidRegistry(runloop::RunLoop& loop, uint32_t vendorId)
    : loop_(loop), vendorId_(vendorId), udev_(udev_new()) {}

UdevHidRegistry::~UdevHidRegistry() {
  stop();
  if (udev_) udev_unref(udev_);
}

bool UdevHidRegistry::start(Listener listener, std::vector<HidEntry>* present) {
  if (monitor_ || !udev_) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_) {
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hid", nullptr);
    if (udev_monitor_enable_receiving(monitor_) < 0) {
      udev_monitor_unref(monitor_);
      monitor_ = nullptr;
    }
  }
  if (!monitor_) {
    log("no udev monitor: legacy devices that come and go later are not seen");
    return false;
  }
  listener_ = std::move(listener);
  source_ = loop_.addFd(udev_monitor_get_fd(monitor_), runloop::kReadable, [this](unsigned) { dispatch(); });
  known_.clear();
  cloneRule_.clear();
  udev_enumerate* e = udev_enumerate_new(udev_);
  udev_enumerate_add_match_subsystem(e, "hid");
  udev_enumerate_scan_devices(e);
  for (udev_list_entry* item = udev_enumerate_get_list_entry(e); item; item = udev_list_entry_get_next(item)) {
    if (auto entry = hidEntryFromSysfsFolder(udev_list_entry_get_name(item), vendorId_)) {
      known_[entry->path] = *entry;
      cloneRule_.add(entry->path, clonedHidIdOf(*entry));
    }
  }
  udev_enumerate_unref(e);
  if (present)
    for (const auto& [path, entry] : known_)
      if (cloneRule_.visible(path)) present->push_back(entry);
  return true;
}

void UdevHidRegistry::stop() {
  if (source_) source_->cancel();
  source_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  listener_ = {};
}

std::optional<HidEntry> UdevHidRegistry::lookup(const std::string& path) const {
  const auto found = known_.find(path);
  if (found == known_.end() || !cloneRule_.visible(path) || !std::filesystem::exists(path)) return std::nullopt;
  return found->second;
}

void UdevHidRegistry::dispatch() {
  // The monitor's socket is non-blocking; a bounded number of events per wake-up.
  for (int i = 0; i < 64 && monitor_; ++i) {
    udev_device* dev = udev_monitor_receive_device(monitor_);
    if (!dev) break;
    const std::string action = udev_device_get_action(dev) ? udev_device_get_action(dev) : "";
    const std::string syspath = udev_device_get_syspath(dev) ? udev_device_get_syspath(dev) : "";
    udev_device_unref(dev);
    if (action == "remove") {
      if (!known_.erase(syspath)) continue;
      const bool wasVisible = cloneRule_.visible(syspath);
      const auto again = cloneRule_.remove(syspath);  // the real node its clone stood in for
      if (wasVisible && listener_.removed) listener_.removed(syspath);
      if (again && known_.contains(*again) && listener_.arrived) listener_.arrived(known_[*again]);
    } else if (action == "add" || action == "change") {
      auto entry = hidEntryFromSysfsFolder(syspath, vendorId_);
      if (!entry) continue;
      const bool isNew = !known_.contains(syspath);
      known_[syspath] = *entry;
      if (isNew) {
        const auto added = cloneRule_.add(syspath, clonedHidIdOf(*entry));
        for (const auto& hidden : added.hidden)
          if (listener_.removed) listener_.removed(hidden);
        if (added.visible && listener_.arrived) listener_.arrived(*entry);
      } else if (cloneRule_.visible(syspath) && listener_.changed) {
        listener_.changed(syspath);
      }
    }
  }
}

}  // namespace driverclient
