#pragma once
// The paired Bluetooth devices from BlueZ (org.bluez on the system bus): each
// org.bluez.Device1 object gives an address, a name, its pairing and connection
// state, and the ids of its Device ID record (Modalias). A device that offers the
// HID-over-GATT service counts as a Bluetooth Low Energy device. Changes
// (PropertiesChanged of a device, InterfacesAdded and InterfacesRemoved) reach the
// listener on the connection's own thread.
//
// A failure that lasts (the bus cannot be reached, BlueZ cannot be listed) is logged once
// for all the readers of that bus while it lasts, and again after one of them got through.

#include <memory>
#include <string>

#include "Platform/bluetooth/PairedDevices.h"

namespace bluetooth {

class BluezPairedDevices : public PairedDevices {
 public:
  // `address` names the bus; empty: the system bus.
  explicit BluezPairedDevices(std::string address = {});
  ~BluezPairedDevices() override;

  std::vector<PairedDevice> pairedDevices() override;
  bool isPaired(std::string_view address) override;
  void setListener(Listener listener) override;

  class Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace bluetooth
