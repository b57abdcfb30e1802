#pragma once
// The Bluetooth Low Energy central role: finds peripherals (connected ones offering a
// service, and advertising ones while scanning), connects them, lists their GATT
// characteristics once their services are known, reads values, subscribes to
// notifications and writes values without response.
//
// Peripherals and characteristics are named by opaque ids (BlueZ object paths). Every
// delegate callback runs on the central's own thread; calls may come from any thread
// and do not wait for the peripheral: their outcome arrives through the delegate.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bluetooth {

using PeripheralId = std::string;
using CharacteristicId = std::string;
using Bytes = std::vector<uint8_t>;

enum class PeripheralState { Disconnected = 0, Connecting = 1, Connected = 2 };

struct Characteristic {
  CharacteristicId id;
  std::string uuid;         // lower case, 8-4-4-4-12
  std::string serviceUuid;  // the service it belongs to, same form
};

// A 16-bit UUID of the Bluetooth base in its full text form ("0000180a-0000-1000-8000-00805f9b34fb").
std::string uuid16(uint16_t value);

class GattCentral {
 public:
  struct Delegate {
    std::function<void(bool poweredOn)> stateChanged;
    // An advertisement of a peripheral offering the scanned service.
    std::function<void(const PeripheralId&)> discovered;
    std::function<void(const PeripheralId&)> connected;
    std::function<void(const PeripheralId&)> disconnected;
    std::function<void(const PeripheralId&, const std::string& error)> connectFailed;
    // The peripheral's characteristics, once its services are known after a connection.
    std::function<void(const PeripheralId&, const std::vector<Characteristic>&)> characteristics;
    // The answer of a read.
    std::function<void(const PeripheralId&, const CharacteristicId&, const Bytes&)> valueRead;
    // A notified value.
    std::function<void(const PeripheralId&, const CharacteristicId&, const Bytes&)> valueNotified;
    // The answer of startNotify: empty error when notifications are on.
    std::function<void(const PeripheralId&, const CharacteristicId&, const std::string& error)> notifyStateChanged;
  };

  virtual ~GattCentral() = default;

  virtual void setDelegate(Delegate delegate) = 0;
  virtual bool poweredOn() = 0;
  // Connected peripherals offering any of the services.
  virtual std::vector<PeripheralId> connectedPeripherals(const std::vector<std::string>& serviceUuids) = 0;
  virtual void startScan(const std::string& serviceUuid) = 0;
  virtual void stopScan() = 0;
  virtual void connect(const PeripheralId& peripheral) = 0;
  virtual PeripheralState state(const PeripheralId& peripheral) = 0;
  // Whether the system has paired the peripheral; nullopt when it cannot tell.
  virtual std::optional<bool> isPaired(const PeripheralId& peripheral) = 0;
  virtual std::string name(const PeripheralId& peripheral) = 0;
  // The peripheral's Bluetooth address (upper case, colon-separated), or empty.
  virtual std::string address(const PeripheralId& peripheral) = 0;
  // Asks for the characteristics (answered through `characteristics`).
  virtual void discoverCharacteristics(const PeripheralId& peripheral) = 0;
  virtual void readValue(const PeripheralId& peripheral, const CharacteristicId& characteristic) = 0;
  virtual void startNotify(const PeripheralId& peripheral, const CharacteristicId& characteristic) = 0;
  virtual bool notifying(const CharacteristicId& characteristic) = 0;
  // True when the value was handed to the system (no confirmation from the peripheral).
  virtual bool writeWithoutResponse(const CharacteristicId& characteristic, const Bytes& value) = 0;
};

}  // namespace bluetooth
