#include "CorvBrivelDriver/host/UdevHidNodeSource.h"

#include <libudev.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/hid/SysfsDevice.h"
#include "Platform/hid/Uevent.h"

namespace driverhost {

namespace {

constexpr size_t kMaxSysfsFile = 64 * 1024;

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(kMaxSysfsFile, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

// The evdev nodes of the input devices below the hid parent.
std::vector<std::string> evdevNodesBelow(udev* context, udev_device* parent) {
  std::vector<std::string> nodes;
  udev_enumerate* e = udev_enumerate_new(context);
  if (!e) return nodes;
  udev_enumerate_add_match_subsystem(e, "input");
  udev_enumerate_add_match_parent(e, parent);
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* dev = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    if (!dev) continue;
    const char* sysname = udev_device_get_sysname(dev);
    const char* devnode = udev_device_get_devnode(dev);
    if (sysname && devnode && std::string_view(sysname).starts_with("event")) nodes.emplace_back(devnode);
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  return nodes;
}

}  // namespace

std::optional<HidNode> hidNodeFromSysfsFolder(const std::string& parentSyspath, const std::string& devnode,
                                              std::vector<std::string> evdevNodes, std::string* error) {
  const auto uevent = readFile(parentSyspath + "/uevent");
  const auto descriptor = readFile(parentSyspath + "/report_descriptor");
  if (!uevent || !descriptor) {
    if (error) *error = "cannot read the files of " + parentSyspath;
    return std::nullopt;
  }
  auto identity = hid::parseHidUevent(*uevent, error);
  if (!identity) return std::nullopt;
  HidNode node;
  node.hidId = std::filesystem::path(parentSyspath).filename().string();
  node.syspath = parentSyspath;
  node.devnode = devnode;
  node.identity = std::move(*identity);
  node.descriptor.assign(descriptor->begin(), descriptor->end());
  node.evdevNodes = std::move(evdevNodes);
  return node;
}

UdevHidNodeSource::UdevHidNodeSource(runloop::RunLoop& loop, corvdrv::DriverLog& log)
    : loop_(loop), log_(log), udev_(udev_new()) {}

UdevHidNodeSource::~UdevHidNodeSource() {
  stop();
  if (udev_) udev_unref(udev_);
}

std::optional<HidNode> UdevHidNodeSource::describe(udev_device* hidraw) {
  const char* devnode = udev_device_get_devnode(hidraw);
  udev_device* parent = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
  if (!devnode || !parent || !udev_device_get_syspath(parent)) return std::nullopt;
  std::string error;
  auto node = hidNodeFromSysfsFolder(udev_device_get_syspath(parent), devnode, evdevNodesBelow(udev_, parent), &error);
  if (!node) {
    log_.write("ignoring " + std::string(devnode) + ": " + error);
    return node;
  }
  // A USB device's bus number and address, for its vendor requests.
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device")) {
    const char* bus = udev_device_get_sysattr_value(usb, "busnum");
    const char* address = udev_device_get_sysattr_value(usb, "devnum");
    if (bus && address) {
      node->usbBus = static_cast<uint8_t>(std::strtoul(bus, nullptr, 10));
      node->usbAddress = static_cast<uint8_t>(std::strtoul(address, nullptr, 10));
    }
  }
  return node;
}

bool UdevHidNodeSource::start(Listener listener, std::vector<HidNode>* present) {
  stop();
  if (!udev_) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_) {
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
    if (udev_monitor_enable_receiving(monitor_) < 0) {
      udev_monitor_unref(monitor_);
      monitor_ = nullptr;
    }
  }
  if (!monitor_) log_.write("no udev monitor: devices that come later are not seen");
  listener_ = std::move(listener);
  if (monitor_)
    source_ = loop_.addFd(udev_monitor_get_fd(monitor_), runloop::kReadable, [this](unsigned) { dispatch(); });

  udev_enumerate* e = udev_enumerate_new(udev_);
  if (!e) return monitor_ != nullptr;
  udev_enumerate_add_match_subsystem(e, "hidraw");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
    if (!dev) continue;
    if (auto node = describe(dev); node && present) present->push_back(std::move(*node));
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  return true;
}

void UdevHidNodeSource::stop() {
  if (source_) source_->cancel();
  source_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  listener_ = {};
}

void UdevHidNodeSource::dispatch() {
  if (!monitor_) return;
  while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
    const std::string action = udev_device_get_action(dev) ? udev_device_get_action(dev) : "";
    const char* syspath = udev_device_get_syspath(dev);
    if (action == "add") {
      if (auto node = describe(dev); node && listener_.arrived) listener_.arrived(*node);
    } else if (action == "remove" && syspath) {
      // The parent is gone from sysfs by now: its name follows from the node's path.
      if (auto parent = hid::hidParentOfHidrawSyspath(syspath); parent && listener_.removed)
        listener_.removed(std::filesystem::path(*parent).filename().string());
    }
    udev_device_unref(dev);
  }
}

}  // namespace driverhost
