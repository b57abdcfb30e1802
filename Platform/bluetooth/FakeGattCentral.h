#pragma once
// GattCentral for tests: peripherals the test describes, with their characteristics
// and values. Calls answer through the delegate at once, on the calling thread; the
// test makes peripherals advertise, disconnect and notify, and sees every write.

#include <mutex>
#include <optional>

#include "Platform/bluetooth/GattCentral.h"

namespace bluetooth {

struct FakePeripheral {
  struct Char {
    std::string uuid;
    std::string serviceUuid;
    Bytes value;
    bool notifying = false;
    std::string notifyError;  // startNotify answers this error when set
  };
  PeripheralId id;
  std::string name;
  std::string address;
  std::optional<bool> paired;
  bool connected = false;
  bool failConnect = false;
  std::vector<std::string> services;
  std::vector<Char> chars;  // characteristic ids are "<id>/char<index>"
};

class FakeGattCentral : public GattCentral {
 public:
  struct Write {
    CharacteristicId characteristic;
    Bytes value;
    bool operator==(const Write&) const = default;
  };
  // Answers a written value with values notified on the same characteristic.
  using Responder = std::function<std::vector<Bytes>(const Bytes&)>;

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

  // Test side.
  void add(FakePeripheral peripheral);
  void setPowered(bool on);
  void advertise(const PeripheralId& peripheral);
  void disconnect(const PeripheralId& peripheral);
  void setPaired(const PeripheralId& peripheral, std::optional<bool> paired);
  void notify(const CharacteristicId& characteristic, const Bytes& value);
  void setResponder(Responder responder);
  std::vector<Write> writes() const;
  int connectCalls(const PeripheralId& peripheral) const;
  std::optional<std::string> scanning() const;
  static CharacteristicId charId(const PeripheralId& peripheral, size_t index);

 private:
  FakePeripheral* find(const PeripheralId& id);
  std::pair<FakePeripheral*, FakePeripheral::Char*> findChar(const CharacteristicId& id);

  mutable std::mutex mutex_;
  Delegate delegate_;
  bool powered_ = true;
  std::vector<FakePeripheral> peripherals_;
  std::vector<Write> writes_;
  std::vector<PeripheralId> connectCalls_;
  std::optional<std::string> scanning_;
  Responder responder_;
};

}  // namespace bluetooth
