#include "Platform/bluetooth/FakePairedDevices.h"

#include "Platform/hid/DeviceInfo.h"

namespace bluetooth {

std::vector<PairedDevice> FakePairedDevices::pairedDevices() {
  std::lock_guard lock(mutex_);
  ++listCalls_;
  std::vector<PairedDevice> out;
  for (const auto& d : devices_)
    if (d.paired) out.push_back(d);
  return out;
}

bool FakePairedDevices::isPaired(std::string_view address) {
  auto normalized = hid::normalizeBluetoothAddress(address);
  if (!normalized) return false;
  std::lock_guard lock(mutex_);
  for (const auto& d : devices_)
    if (d.address == *normalized) return d.paired;
  return false;
}

void FakePairedDevices::setListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void FakePairedDevices::put(PairedDevice device) {
  if (auto n = hid::normalizeBluetoothAddress(device.address)) device.address = *n;
  Listener l;
  {
    std::lock_guard lock(mutex_);
    bool replaced = false;
    for (auto& d : devices_)
      if (d.address == device.address) {
        d = device;
        replaced = true;
      }
    if (!replaced) devices_.push_back(device);
    l = listener_;
  }
  if (l.changed) l.changed(device);
}

void FakePairedDevices::remove(const std::string& address) {
  std::string normalized = hid::normalizeBluetoothAddress(address).value_or(address);
  Listener l;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(devices_, [&](const PairedDevice& d) { return d.address == normalized; });
    l = listener_;
  }
  if (l.removed) l.removed(normalized);
}

int FakePairedDevices::listCalls() const {
  std::lock_guard lock(mutex_);
  return listCalls_;
}

}  // namespace bluetooth
