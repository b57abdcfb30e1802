#include "Mac/Driver/SimulatedHidRegistry.h"

namespace driverclient {

SimulatedHidRegistry::SimulatedHidRegistry(runloop::RunLoop& loop, uint32_t vendorId, hid::SimulatedBackend& devices)
    : loop_(loop), vendorId_(vendorId), devices_(devices) {}

bool SimulatedHidRegistry::listed(const hid::DeviceInfo& info) const {
  return info.vendorId == vendorId_ && info.transport == hid::kTransportBluetooth;
}

SimulatedHidRegistry::~SimulatedHidRegistry() { stop(); }

bool SimulatedHidRegistry::start(Listener listener, std::vector<HidEntry>* present) {
  if (watch_) return false;
  watch_ = devices_.watch({[this](const hid::DeviceInfo& info) { arrived(info); },
                           [this](const std::string& path) { removed(path); }});
  listener_ = std::move(listener);
  watchSource_ = loop_.addFd(watch_->fd(), runloop::kReadable, [this](unsigned) { watch_->dispatch(); });
  known_.clear();
  cloneRule_.clear();
  // The devices there now may also come as the watch's arrivals; those are known by then.
  for (const auto& info : devices_.enumerate()) {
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
  if (watchSource_) watchSource_->cancel();
  watchSource_.reset();
  watch_.reset();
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
