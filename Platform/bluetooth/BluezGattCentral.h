#pragma once
// The Bluetooth Low Energy central over BlueZ (org.bluez on the system bus): the
// adapter's Powered state and discovery, org.bluez.Device1 objects as peripherals
// (Connect, Connected, Paired, ServicesResolved), and the GATT objects below them:
// org.bluez.GattService1 for the service UUIDs, org.bluez.GattCharacteristic1 for
// ReadValue, StartNotify, WriteValue (type "command": without response) and the
// notified Value. The bus is served on a thread of its own, on which the delegate runs.

#include <memory>
#include <string>

#include "Platform/bluetooth/GattCentral.h"

namespace bluetooth {

class BluezGattCentral : public GattCentral {
 public:
  // `address` names the bus; empty: the system bus.
  explicit BluezGattCentral(std::string address = {});
  ~BluezGattCentral() override;

  void setDelegate(Delegate delegate) override;
  bool poweredOn() override;
  std::vector<PeripheralId> connectedPeripherals(const std::vector<std::string>& serviceUuids) override;
  void startScan(const std::string& serviceUuid) override;
  void stopScan() override;
  void connect(const PeripheralId& peripheral) override;
  PeripheralState state(const PeripheralId& peripheral) override;
  std::optional<bool> isPaired(const PeripheralId& peripheral) override;
  std::string name(const PeripheralId& peripheral) override;
  std::string address(const PeripheralId& peripheral) override;
  void discoverCharacteristics(const PeripheralId& peripheral) override;
  void readValue(const PeripheralId& peripheral, const CharacteristicId& characteristic) override;
  void startNotify(const PeripheralId& peripheral, const CharacteristicId& characteristic) override;
  bool notifying(const CharacteristicId& characteristic) override;
  bool writeWithoutResponse(const CharacteristicId& characteristic, const Bytes& value) override;

  class Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace bluetooth
