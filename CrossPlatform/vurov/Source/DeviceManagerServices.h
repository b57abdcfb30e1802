#pragma once
// What the device manager makes its busses, device objects and timer with, and the share of
// the standard retry delays its devices' request engines wait. The library's own
// (defaults()) are the platform's HID bus on the HID back end handed in, vurov::Device, the
// receiver bus, the steady-clock timer and the whole delays; tests hand in busses, devices
// and timers of their own.

#include <cstdint>
#include <functional>
#include <memory>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/ITimer.h"

namespace hid {
class Backend;
}

namespace vurov {

class Configuration;

struct DeviceManagerServices {
  using BusMaker = std::function<std::shared_ptr<IHardwareBus>(std::shared_ptr<IDeviceManager>)>;
  // A filter bus over another bus.
  using FilterMaker =
      std::function<std::shared_ptr<IHardwareBus>(std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareBus>)>;
  using DeviceMaker = std::function<std::shared_ptr<IDevice>(
      std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareDevice>, std::shared_ptr<Configuration>)>;
  // The device object of a receiver with that many device slots; it must also be the
  // IHardwareBus on which the receiver's paired devices hang.
  using ReceiverBusMaker = std::function<std::shared_ptr<IDevice>(
      std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareDevice>, int, std::shared_ptr<Configuration>)>;
  using TimerMaker = std::function<std::shared_ptr<ITimer>(int32_t)>;

  BusMaker createHidBus;
  FilterMaker createCombinerBus;  // asked for by a bus that reports devices in pieces
  FilterMaker createPairingBus;   // asked for by a bus that hides pairing
  DeviceMaker createDevice;
  ReceiverBusMaker createTavrinBus;  // while unset, a receiver becomes a plain device object
  TimerMaker createTimer;
  // The share of their standard retry delays that the request engines of the manager's
  // devices wait, 1 to 100 percent (a value outside is taken as the nearest end).
  uint32_t retry_delay_percent = 100;

  // The library's own; its HID bus reaches the HID system through `hidBackend`, which
  // outlives every manager made with them.
  static DeviceManagerServices defaults(hid::Backend& hidBackend);
};

}  // namespace vurov
