#pragma once
// What the Bluetooth Low Energy central tells the link, on the link's queue.

#include <string>

#include "Platform/bluetooth/GattCentral.h"

namespace vurov {

class IRavloNotifications {
 public:
  using Peripheral = bluetooth::PeripheralId;
  using Characteristic = bluetooth::CharacteristicId;

  // A peripheral advertised, or was found connected without the system's pairing.
  virtual void onDeviceInRange(const Peripheral& p) = 0;
  virtual void onDeviceConnect(const Peripheral& p) = 0;
  virtual void onDeviceDisconnect(const Peripheral& p) = 0;
  virtual void onDeviceSerial(const Peripheral& p, const std::string& serial) = 0;
  virtual void onDevicePnpId(const Peripheral& p, const bluetooth::Bytes& value) = 0;
  virtual void onDeviceRavlo(const Peripheral& p, const Characteristic& c) = 0;
  virtual void onReport(const Peripheral& p, const bluetooth::Bytes& value) = 0;
  virtual void onState() = 0;
  // The notification state of a report characteristic changed without error.
  virtual void onSwitched(const Peripheral& p) = 0;
  virtual ~IRavloNotifications() = default;
};

}  // namespace vurov
