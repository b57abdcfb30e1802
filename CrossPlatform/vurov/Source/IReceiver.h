#pragma once
// The receiver interface: the operations of a device that other devices pair with
// (IIReceiver), the five event kinds it publishes (IReceiver adds one producer each), and
// ReceiverStub, the default answers for busses that must present the interface without
// being receivers. The receiver bus (TavrinBus) answers every operation with register
// commands; the accessory bus keeps the stub's defaults for all but `paired_devices` and
// `device`.
//
// The enumerations carry the receiver's bytes unchanged and have no named values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"
#include "CrossPlatform/vurov/Source/ReceiverRecords.h"

namespace vurov {

class IIReceiver {
 public:
  // Result of `read_fw_info`: one entry of the receiver's firmware information.
  struct FirmwareInfo {
    uint32_t value0 = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3_4 = 0;
    std::vector<Byte> value5_9;
  };
  // Result of `read_dfu_control`.
  struct DfuControlInfo {
    bool enabled = false;
    int32_t value2 = 0;
    int32_t value3 = 0;
  };

  struct LockingChange {
    enum class State : int32_t {};
    enum class ErrorType : int32_t {};
    virtual ~LockingChange() = default;
    virtual void onLockingChange(std::shared_ptr<IDevice>, State, ErrorType) {}
  };
  struct BleTorvPairing {
    enum class State : int32_t {};
    enum class ErrorType : int32_t {};
    enum class PassKeyCode : uint8_t {};
    virtual ~BleTorvPairing() = default;
    virtual void onPairingStatusChange(std::shared_ptr<IDevice>, std::string /*address*/, int32_t /*deviceIndex*/,
                                       State, ErrorType) {}
    virtual void onPassKeyDisplay(std::shared_ptr<IDevice>, std::string /*address*/, std::vector<Byte> /*passKey*/) {}
    virtual void onPassKeyEntry(std::shared_ptr<IDevice>, std::string /*address*/, PassKeyCode) {}
  };
  struct BleTorvDiscovery {
    enum class Status : int32_t {};
    enum class State : int32_t {};
    enum class ErrorType : int32_t {};
    virtual ~BleTorvDiscovery() = default;
    virtual void onDiscoveryDeviceAdvertise(std::shared_ptr<IDevice>, ProtocolType, DeviceType, int32_t /*pid*/,
                                            std::string /*address*/, int32_t /*valueA*/, int32_t /*valueB*/,
                                            vurov::BleTorvPairing::AuthenticationMethod, std::string /*name*/) {}
    virtual void onDiscoveryStatusChange(std::shared_ptr<IDevice>, State, ErrorType) {}
    virtual void onDiscoveryDeviceRecovery(std::shared_ptr<IDevice>, ProtocolType, int32_t /*pid*/,
                                           std::string /*address*/, int32_t /*valueA*/, uint32_t /*recoveryWord*/,
                                           std::string /*name*/) {}
  };
  struct DfuControlTimeout {
    virtual ~DfuControlTimeout() = default;
    virtual void onDfuControlTimeout(std::shared_ptr<IDevice>) {}
  };
  struct RegisterZeroOverwritten {
    virtual ~RegisterZeroOverwritten() = default;
    virtual void onRegisterZeroOverwritten() {}
  };

  // Codes of `pairing_method`.
  static constexpr uint32_t kPairingBleTorv = 0;
  static constexpr uint32_t kPairingRegister = 1;
  static constexpr uint32_t kPairingRegisterOlderReceiver = 2;
  static constexpr uint32_t kPairingNotAReceiver = 3;

  virtual ~IIReceiver() = default;

  virtual std::vector<std::shared_ptr<IDevice>> paired_devices() = 0;
  virtual std::shared_ptr<IDevice> device() = 0;
  virtual bool get_activity() = 0;
  virtual uint32_t get_max_pairable_device_count() = 0;
  virtual uint32_t get_serial_number(uint32_t deviceIndex) = 0;
  virtual uint32_t pairing_method() = 0;
  virtual bool is_lock_open() const = 0;
  virtual bool open_lock() = 0;
  virtual bool open_lock_Vantrel2() = 0;
  virtual bool close_lock() = 0;
  virtual bool unpair(int32_t deviceIndex) = 0;
  virtual bool ble_torv_read_discovery_status(BleTorvDiscovery::Status* status) = 0;
  virtual bool ble_torv_perform_discovery(BleTorvDiscovery::Status status, int32_t number) = 0;
  virtual bool ble_torv_pair(std::string address, vurov::BleTorvPairing::AuthenticationMethod method,
                             int32_t number) = 0;
  virtual bool ble_torv_cancel_pairing() = 0;
  virtual bool ble_torv_unpair(int32_t deviceIndex) = 0;
  virtual bool enter_dfu(int32_t deviceIndex, char a, char b, char c) = 0;
  virtual future<DfuControlInfo> read_dfu_control() = 0;
  virtual future<void> set_dfu_control(bool enable, std::vector<Byte> bytes) = 0;
  virtual bool start_session(std::vector<Byte> bytes, Byte* answer) = 0;
  virtual bool set_passwd0(std::vector<Byte> bytes, Byte* answer) = 0;
  virtual bool mdf_get_info(Byte* a, Byte* b, Byte* c) = 0;
  virtual bool mdf_disable_features(Byte mask) = 0;
  virtual bool mdf_enable_features(Byte mask) = 0;
  virtual future<std::vector<Byte>> read_unique_identifier_async() = 0;
  virtual bool read_unique_identifier(std::vector<Byte>* identifier) = 0;
  virtual future<FirmwareInfo> read_fw_info(int32_t entry) = 0;
  // Asks the receiver to report the link of every paired device again, one connection
  // notification each, so that a notification lost on the way (a read buffer that overran)
  // leaves no device in a link state it has left. One request at a time: asked while one is
  // under way, one more follows it. A failed request is logged.
  virtual void report_connections_again() = 0;
};

class IReceiver : public IIReceiver,
                  public Producer<IIReceiver::BleTorvDiscovery>,
                  public Producer<IIReceiver::BleTorvPairing>,
                  public Producer<IIReceiver::DfuControlTimeout>,
                  public Producer<IIReceiver::LockingChange>,
                  public Producer<IIReceiver::RegisterZeroOverwritten> {};

// Constant answers: nothing is sent, no state is kept, no last error is set, no output
// pointer is written. `device` stays abstract.
class ReceiverStub : public IReceiver {
 public:
  std::vector<std::shared_ptr<IDevice>> paired_devices() override { return {}; }
  bool get_activity() override { return true; }
  uint32_t get_max_pairable_device_count() override { return 0; }
  uint32_t get_serial_number(uint32_t) override { return 0; }
  uint32_t pairing_method() override { return kPairingNotAReceiver; }
  bool is_lock_open() const override { return false; }
  bool open_lock() override { return true; }
  bool open_lock_Vantrel2() override { return true; }
  bool close_lock() override { return true; }
  bool unpair(int32_t) override { return true; }
  bool ble_torv_read_discovery_status(BleTorvDiscovery::Status*) override { return true; }
  bool ble_torv_perform_discovery(BleTorvDiscovery::Status, int32_t) override { return true; }
  bool ble_torv_pair(std::string, vurov::BleTorvPairing::AuthenticationMethod, int32_t) override { return true; }
  bool ble_torv_cancel_pairing() override { return true; }
  bool ble_torv_unpair(int32_t) override { return true; }
  bool enter_dfu(int32_t, char, char, char) override { return true; }
  future<DfuControlInfo> read_dfu_control() override { return make_ready_future(DfuControlInfo{false, 30, 1}); }
  future<void> set_dfu_control(bool, std::vector<Byte>) override { return make_ready_future(); }
  bool start_session(std::vector<Byte>, Byte*) override { return true; }
  bool set_passwd0(std::vector<Byte>, Byte*) override { return true; }
  bool mdf_get_info(Byte*, Byte*, Byte*) override { return true; }
  bool mdf_disable_features(Byte) override { return true; }
  bool mdf_enable_features(Byte) override { return true; }
  future<std::vector<Byte>> read_unique_identifier_async() override {
    return make_ready_future(std::vector<Byte>{});
  }
  bool read_unique_identifier(std::vector<Byte>*) override { return true; }
  future<FirmwareInfo> read_fw_info(int32_t) override { return make_ready_future(FirmwareInfo{}); }
  // No receiver: the links are those of the devices' own.
  void report_connections_again() override {}
};

}  // namespace vurov
