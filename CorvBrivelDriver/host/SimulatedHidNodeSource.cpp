#include "CorvBrivelDriver/host/SimulatedHidNodeSource.h"

#include <unistd.h>

#include <algorithm>

#include "Platform/hid/CloneRule.h"

namespace driverhost {

namespace {

// One vendor-defined collection of `input` bytes in and `output` bytes out.
std::vector<uint8_t> vendorDescriptor(uint32_t input, uint32_t output) {
  const auto count = [](uint32_t n) {
    n = std::clamp<uint32_t>(n, 1, 0xFFFF);
    return std::vector<uint8_t>{0x96, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
  };
  std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
  for (const auto& [size, main] : {std::pair{input, uint8_t{0x81}}, std::pair{output, uint8_t{0x91}}}) {
    const auto c = count(size);
    d.insert(d.end(), c.begin(), c.end());
    d.insert(d.end(), {0x09, 0x01, main, 0x02});
  }
  d.push_back(0xC0);
  return d;
}

uint16_t busOf(const std::string& transport) {
  if (transport == hid::kTransportUsb) return kBusUsb;
  if (transport == hid::kTransportBluetooth) return kBusBluetooth;
  return 0;
}

}  // namespace

SimulatedHidNodeSource::SimulatedHidNodeSource(runloop::RunLoop& loop, std::string folder, corvdrv::DriverLog& log,
                                               hid::ExternalDeviceFolder::Filter wanted)
    : loop_(loop), log_(log), folder_(backend_, std::move(folder)) {
  folder_.setFilter(std::move(wanted));
}

SimulatedHidNodeSource::~SimulatedHidNodeSource() { stop(); }

HidNode SimulatedHidNodeSource::nodeOf(const hid::DeviceInfo& info) {
  HidNode node;
  node.hidId = hid::hidIdOfPath(info.path);
  node.syspath = info.path;
  node.devnode = info.path;
  node.identity.bus = busOf(info.transport);
  node.identity.vendorId = info.vendorId;
  node.identity.productId = info.productId;
  node.identity.name = info.product;
  node.identity.uniq = node.identity.bus == kBusUsb ? info.serialNumber : info.deviceAddress;
  std::transform(node.identity.uniq.begin(), node.identity.uniq.end(), node.identity.uniq.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!info.clonedHidId.empty()) node.identity.phys = std::string(kClonePhysPrefix) + info.clonedHidId;
  node.descriptor = vendorDescriptor(info.maxInputReportSize, info.maxOutputReportSize);
  return node;
}

bool SimulatedHidNodeSource::start(Listener listener, std::vector<HidNode>* present) {
  stop();
  listener_ = std::move(listener);
  const int monitor = backend_.startMonitor({[this](const hid::DeviceInfo& info) { arrived(info); },
                                             [this](const std::string& path) { removed(path); }});
  monitorSource_ = loop_.addFd(monitor, runloop::kReadable, [this](unsigned) { backend_.dispatchMonitorEvents(); });
  if (!folder_.start()) {
    log_.write("cannot watch the simulated devices' folder");
    return false;
  }
  folderSource_ = loop_.addFd(folder_.fd(), runloop::kReadable, [this](unsigned) { folder_.dispatch(); });
  // The devices there now come as the monitor's arrivals too: those are skipped below.
  for (const auto& info : backend_.enumerate()) {
    devices_[info.path] = info;
    if (present) present->push_back(nodeOf(info));
  }
  return true;
}

void SimulatedHidNodeSource::stop() {
  if (folderSource_) folderSource_->cancel();
  if (monitorSource_) monitorSource_->cancel();
  folderSource_.reset();
  monitorSource_.reset();
  backend_.stopMonitor();
  listener_ = {};
  opened_.clear();
  devices_.clear();
}

void SimulatedHidNodeSource::arrived(const hid::DeviceInfo& info) {
  if (!devices_.emplace(info.path, info).second) return;
  if (listener_.arrived) listener_.arrived(nodeOf(info));
}

void SimulatedHidNodeSource::removed(const std::string& path) {
  opened_.erase(path);
  if (!devices_.erase(path)) return;
  if (listener_.removed) listener_.removed(hid::hidIdOfPath(path));
}

hid::UniqueFd SimulatedHidNodeSource::open(const std::string& devnode, std::string* error) {
  const auto found = devices_.find(devnode);
  if (found == devices_.end()) {
    if (error) *error = "no simulated device " + devnode;
    return {};
  }
  auto opened = backend_.open(found->second);
  if (!opened.channel) {
    if (error) *error = "cannot open the simulated device " + devnode;
    return {};
  }
  hid::UniqueFd fd(::dup(opened.channel->fd()));
  if (!fd && error) *error = "cannot open the simulated device " + devnode;
  opened_[devnode] = std::move(opened.channel);
  return fd;
}

}  // namespace driverhost
