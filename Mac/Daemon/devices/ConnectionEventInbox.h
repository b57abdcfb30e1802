#pragma once
// The link changes of the library's devices on their way to the main loop, coalesced per
// device: only what a device's changes since the last delivery amount to is kept, so a
// device whose link flaps at any rate costs one entry and one delivery at a time, never a
// job per change.
//
// What a device's changes amount to: its latest link state; whether a disconnection came
// among them (a connection after one is a reconnection, and the object first hears of the
// disconnection); for a connection, whether every connection among them kept the device's
// settings; and how many changes it stands for (more than one: a burst).
//
// Per delivery:
//
//   Idle    --change recorded--> Waiting  (start a delivery)
//   Waiting --change recorded--> Waiting  (the entry of its device takes it in)
//   Waiting --delivery takes---> Idle     (the changes so far go; the next change starts another)
//
// Threads: the record calls on the library's threads, take() and forget() on the main
// loop; one mutex, a leaf lock.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vurov {
class IDevice;
}

class ConnectionEventInbox {
 public:
  using DevicePtr = std::shared_ptr<vurov::IDevice>;

  struct Change {
    DevicePtr device;
    bool connected = false;
    bool disconnectedMeanwhile = false;  // a disconnection came among the changes
    bool settingsRetained = true;        // every connection among them kept the settings
    std::size_t changes = 0;             // the changes recorded for it
  };

  // Record a change; true when a delivery is to be started (none waits).
  bool recordConnect(const DevicePtr& device, bool settingsRetained);
  bool recordDisconnect(const DevicePtr& device);

  // The delivery runs: the changes recorded so far, one a device, in the order the devices
  // first changed.
  std::vector<Change> take();
  // The device is gone: what it recorded is dropped.
  void forget(const vurov::IDevice* device);

  // The devices with changes waiting, and the changes they stand for, for tests and
  // diagnostics.
  std::size_t waitingDevices() const;
  std::size_t waitingChanges() const;

 private:
  // The device's entry, made when it has none. Under the mutex.
  Change& entryOf(const DevicePtr& device);
  bool startDelivery();  // under the mutex

  mutable std::mutex mutex_;
  std::vector<Change> waiting_;
  bool deliveryWaiting_ = false;
};
