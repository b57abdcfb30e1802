#pragma once
// The Bluetooth side of a hardware bus whose devices' pairings the bus cannot see itself:
// a Bluetooth bus (host adapters, "radios", and the Bluetooth device paired on a device
// path) and the Bluetooth device object of one pairing (its connection, its radio, its bus
// type, its name, and its connect, fast-connect and unpair events). The pairing bus and its
// pairing devices are their users; a back end supplies them.

#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IBluetoothDevice;

class IIBluetoothBus {
 public:
  // The radio of a pairing whose radio is not known yet.
  static constexpr const char* unknown_radio = "unknown";

  struct RadioArrivalRemovalExternal {
    virtual ~RadioArrivalRemovalExternal() = default;
    virtual void onRadioArrival(std::string /*radio*/) {}
    virtual void onRadioRemoval(std::string /*radio*/) {}
  };

  virtual ~IIBluetoothBus() = default;
  // The Bluetooth device paired on that device path; null when none is.
  virtual std::shared_ptr<IBluetoothDevice> device_paired_on_path(std::string path) = 0;
};

class IBluetoothBus : public IIBluetoothBus, public Producer<IIBluetoothBus::RadioArrivalRemovalExternal> {};

class IIBluetoothDevice {
 public:
  struct BtConnect {
    virtual ~BtConnect() = default;
    virtual void onBtConnect(std::string /*radio*/) {}
    virtual void onBtPairingResolve(std::string /*radio*/) {}
    virtual void onBtDisconnect() {}
  };
  struct BtFastConnect {
    virtual ~BtFastConnect() = default;
    virtual void onBtFastConnect(std::string /*radio*/) {}
    virtual void onBtFastDisconnect() {}
  };
  struct BtUnpair {
    virtual ~BtUnpair() = default;
    virtual void onBtUnpair(std::string /*radio*/) {}
  };

  virtual ~IIBluetoothDevice() = default;
  // Connected now.
  virtual bool connected() = 0;
  // The radio through which the device at that path is connected.
  virtual std::string connected_radio(std::string path, BusType bus_type) = 0;
  virtual bool paired_on_radio(std::string radio) = 0;
  // BLE for a Low Energy device, Bluetooth for a classic one.
  virtual BusType bus_type() = 0;
  // Possibly empty.
  virtual std::string name() = 0;
  // The Bluetooth link survived a command time-out.
  virtual bool verify_connection_following_timeout() = 0;
  virtual std::string path() = 0;
};

class IBluetoothDevice : public IIBluetoothDevice,
                         public Producer<IIBluetoothDevice::BtConnect>,
                         public Producer<IIBluetoothDevice::BtFastConnect>,
                         public Producer<IIBluetoothDevice::BtUnpair> {};

}  // namespace vurov
