#include "Platform/driverclient/SimulatedHidRegistry.h"

#include "Platform/driverclient/Log.h"

namespace driverclient {

SimulatedHidRegistry::SimulatedHidRegistry(runloop::RunLoop& loop, uint32_t vendorId, std::string folder)
    : loop_(loop), vendorId_(vendorId), folder_(backend_, std::move(folder)) {
  // Only the devices listed here are connected to: the others belong to the device library.
  folder_.setFilter([this](const hid::DeviceInfo& info) { return listed(info); });
}

bool SimulatedHidRegistry::listed(const hid::DeviceInfo& info) const {
  return info.vendorId == vendorId_ && info.transport == hid::kTransportBluetooth;
}

SimulatedHidRegistry::~SimulatedHidRegistry() { stop(); }

bool SimulatedHidRegistry::start(Listener listener, std::vector<HidEntry>* present) {
  if (watching_) return false;
  const int monitor = backend_.startMonitor({[this](const hid::DeviceInfo& info) { arrived(info); },
                                             [this](const std::string& path) { removed(path); }});
  if (!folder_.start()) {
    log("the simulated devices' folder cannot be watched: no legacy devices");
    backend_.stopMonitor();
    return false;
  }
  watching_ = true;
  listener_ = std::move(listener);
  monitorSource_ = loop_.addFd(monitor, runloop::kReadable, [this](unsigned) { backend_.dispatchMonitorEvents(); });
  folderSource_ = loop_.addFd(folder_.fd(), runloop::kReadable, [this](unsigned) { folder_.dispatch(); });
  known_.clear();
  cloneRule_.clear();
  // The devices there now also come as the monitor's arrivals; those are known by then.
  for (const auto& info : backend_.enumerate()) {
    if (!listed(info)) continue;
    known_[info.path] = hidEntryFromDeviceInfo(info);
    cloneRule_.add(info.path, info.clonedHidId);
  }
  if (present)
    for (const auto& [path, entry] : known_)
      if (cloneRule_.visible(path)) present->push_back(entry);
  return true;
}

void SimulatedHidRegistry::stop() {
  if (folderSource_) folderSource_->cancel();
  if (monitorSource_) monitorSource_->cancel();
  folderSource_.reset();
  monitorSource_.reset();
  if (watching_) backend_.stopMonitor();
  watching_ = false;
  listener_ = {};
}

std::optional<HidEntry> SimulatedHidRegistry::lookup(const std::string& path) const {
  const auto found = known_.find(path);
  if (found == known_.end() || !cloneRule_.visible(path)) return std::nullopt;
  return found->second;
}

void SimulatedHidRegistry::arrived(const hid::DeviceInfo& info) {
  if (!listed(info) || known_.contains(info.path)) return;
  const HidEntry entry = hidEntryFromDeviceInfo(info);
  known_[info.path] = entry;
  const auto added = cloneRule_.add(info.path, info.clonedHidId);
  for (const auto& hidden : added.hidden)
    if (listener_.removed) listener_.removed(hidden);
  if (added.visible && listener_.arrived) listener_.arrived(entry);
}

void SimulatedHidRegistry::removed(const std::string& path) {
  if (!known_.erase(path)) return;
  const bool wasVisible = cloneRule_.visible(path);
  const auto again = cloneRule_.remove(path);
  if (wasVisible && listener_.removed) listener_.removed(path);
  if (again && known_.contains(*again) && listener_.arrived) listener_.arrived(known_[*again]);
}

}  // namespace driverclient
