/*
 * Merges link changes into one entry per device under a mutex and tells the recording caller
 * whether it must start a delivery. For example, a connect that kept settings, a disconnect and a
 * connect that lost them leave one connected entry with disconnectedMeanwhile true,
 * settingsRetained false and changes 3; only the first call returns true.
 */
#include "Mac/Daemon/devices/ConnectionEventInbox.h"

#include <algorithm>
#include <utility>

bool ConnectionEventInbox::recordConnect(const DevicePtr& device, bool settingsRetained) {
  std::lock_guard lock(mutex_);
  Change& entry = entryOf(device);
  // No setup reached the device between the changes: one that lost them lost them for all.
  entry.settingsRetained = entry.settingsRetained && settingsRetained;
  entry.connected = true;
  ++entry.changes;
  return startDelivery();
}

bool ConnectionEventInbox::recordDisconnect(const DevicePtr& device) {
  std::lock_guard lock(mutex_);
  Change& entry = entryOf(device);
  entry.connected = false;
  entry.disconnectedMeanwhile = true;
  ++entry.changes;
  return startDelivery();
}

std::vector<ConnectionEventInbox::Change> ConnectionEventInbox::take() {
  std::lock_guard lock(mutex_);
  // Cleared under the same lock that empties the list, so a change recorded afterwards starts a
  // new delivery.
  deliveryWaiting_ = false;
  return std::exchange(waiting_, {});
}

void ConnectionEventInbox::forget(const vurov::IDevice* device) {
  std::lock_guard lock(mutex_);
  // The waiting flag stays set, so a delivery already started may find nothing to take.
  std::erase_if(waiting_, [device](const Change& change) { return change.device.get() == device; });
}

std::size_t ConnectionEventInbox::waitingDevices() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

std::size_t ConnectionEventInbox::waitingChanges() const {
  std::lock_guard lock(mutex_);
  std::size_t changes = 0;
  for (const Change& change : waiting_) changes += change.changes;
  return changes;
}

// The reference is valid only until the list next changes, so callers finish with it under the
// lock.
ConnectionEventInbox::Change& ConnectionEventInbox::entryOf(const DevicePtr& device) {
  auto found =
      std::find_if(waiting_.begin(), waiting_.end(), [&](const Change& change) { return change.device == device; });
  if (found != waiting_.end()) return *found;
  Change fresh;
  fresh.device = device;
  waiting_.push_back(std::move(fresh));
  return waiting_.back();
}

bool ConnectionEventInbox::startDelivery() { return !std::exchange(deliveryWaiting_, true); }
