#pragma once
// What the device object of a device paired to a receiver asks of the receiver through
// its hardware device (the Tavrin device of its slot): the receiver's software-present
// state, set when the device is configured and cleared at shutdown, and the pairing
// records the receiver keeps for the slot. The device object finds it by a checked cast
// of its hardware device; every other hardware device lacks it.

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/ReceiverRecords.h"

namespace vurov {

class IPairedHardwareDevice {
 public:
  virtual ~IPairedHardwareDevice() = default;

  // Has the receiver set its software-present bit; fails with DeviceRemoved when the
  // receiver is gone.
  virtual future<void> set_configured_async() = 0;
  // Has the receiver clear that bit again when it was set; DeviceRemoved as above.
  virtual future<void> shutdown_async() = 0;
  // The slot's pairing record, resp. that of a receiver of the newer family.
  virtual future<PairingInfo> pairing_info() = 0;
  virtual future<BleTorvPairing::Info> ble_torv_pairing_info() = 0;
};

}  // namespace vurov
