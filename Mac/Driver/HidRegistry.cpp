#include "Mac/Driver/HidRegistry.h"

#include <algorithm>

namespace driverclient {

HidEntry hidEntryFromDeviceInfo(const hid::DeviceInfo& info) {
  HidEntry entry;
  entry.path = info.path;
  const size_t slash = info.path.find_last_of('/');
  // A driver host's clone goes by the hid id of the real node it stands in for.
  entry.hidId = !info.clonedHidId.empty() ? info.clonedHidId
                : slash == std::string::npos ? info.path
                                             : info.path.substr(slash + 1);
  entry.vendorId = info.vendorId;
  entry.productId = info.productId;
  entry.transport = info.transport;
  entry.deviceName = info.product;
  entry.deviceAddress = info.deviceAddress;
  std::replace(entry.deviceAddress.begin(), entry.deviceAddress.end(), ':', '-');
  if (const auto address = hid::normalizeBluetoothAddress(info.deviceAddress)) {
    uint64_t value = 0;
    for (char c : *address) {
      if (c == ':') continue;
      value = value << 4 | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    entry.locationId = static_cast<uint32_t>(value);
  }
  entry.usagePairs = info.usagePairs;
  entry.maxInputReportSize = info.maxInputReportSize;
  return entry;
}

bool FakeHidRegistry::start(Listener listener, std::vector<HidEntry>* present) {
  if (watching_) return false;
  watching_ = true;
  ++starts_;
  listener_ = std::move(listener);
  if (present) *present = entries_;
  return true;
}

void FakeHidRegistry::stop() {
  watching_ = false;
  listener_ = {};
}

std::optional<HidEntry> FakeHidRegistry::lookup(const std::string& path) const {
  for (const auto& e : entries_)
    if (e.path == path) return e;
  return std::nullopt;
}

void FakeHidRegistry::add(HidEntry entry) {
  entries_.push_back(entry);
  if (watching_ && listener_.arrived) listener_.arrived(entry);
}

void FakeHidRegistry::change(const HidEntry& entry) {
  for (auto& e : entries_)
    if (e.path == entry.path) e = entry;
  if (watching_ && listener_.changed) listener_.changed(entry.path);
}

void FakeHidRegistry::remove(const std::string& path) {
  removeSilently(path);
  if (watching_ && listener_.removed) listener_.removed(path);
}

void FakeHidRegistry::removeSilently(const std::string& path) {
  std::erase_if(entries_, [&](const HidEntry& e) { return e.path == path; });
}

}  // namespace driverclient
