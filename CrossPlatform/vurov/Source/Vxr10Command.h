#pragma once
// The Vextor 1.0 register commands of a receiver, one static function each. Every command
// takes the receiver's own device object, sends the request built by Vxr10Requests.h with
// no caching, priority 0 and no merge, and turns the reply into its result. Asynchronous
// commands return a future; synchronous ones wait (get_and_catch) and return false with
// the failure in the calling thread's last error.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/Vxr10Requests.h"

namespace vurov {

class Vxr10Command {
 public:
  using ReceiverConnectionStateResponse = vxr10::ConnectionState;
  using ReceiverPairedDeviceNameResponse = vxr10::PairedDeviceName;
  using DfuControlInfo = vxr10::DfuControlInfo;
  using ReceiverFirmwareInfo = vxr10::ReceiverFirmwareInfo;

  Vxr10Command() = delete;

  // ---- connection state and names -------------------------------------------------
  // `options` go with the request (the request for the links again is tried once).
  static future<void> set_receiver_connection_state(std::shared_ptr<IDevice> device, bool reportAll,
                                                    RequestOptions options = RequestOptions::None);
  static future<ReceiverConnectionStateResponse> read_receiver_connection_state(std::shared_ptr<IDevice> device);
  // `bleTorvReceiver`: the receiver belongs to the newer family, whose names come in parts
  // of 13 and then 14 characters; part 0 reads and joins all parts.
  static future<ReceiverPairedDeviceNameResponse> read_receiver_paired_device_name(std::shared_ptr<IDevice> device,
                                                                                   int slotIndex, int part,
                                                                                   bool bleTorvReceiver);

  // ---- register bits, lock, activity, unpairing -----------------------------------
  // Reads the short register, sets and clears the given bits, and writes it back only
  // when that changed it.
  static future<void> short_register_bit_operation_async(std::shared_ptr<IDevice> device, Byte reg, Byte set1,
                                                         Byte set2, Byte set3, Byte clear1, Byte clear2, Byte clear3);
  // The same, telling whether it wrote the register (true) or found the bits in place.
  static future<bool> short_register_bit_operation_wrote_async(std::shared_ptr<IDevice> device, Byte reg, Byte set1,
                                                               Byte set2, Byte set3, Byte clear1, Byte clear2,
                                                               Byte clear3);
  static bool short_register_bit_operation(std::shared_ptr<IDevice> device, Byte reg, Byte set1, Byte set2, Byte set3,
                                           Byte clear1, Byte clear2, Byte clear3);
  // Sets bit `bit` (0 to 7; higher numbers set nothing) of register 0x03's first byte; the
  // register is written back even when the bit was set already.
  static bool set_config_pending(std::shared_ptr<IDevice> device, uint32_t bit);
  static bool open_lock(std::shared_ptr<IDevice> device);
  static bool open_lock_Vantrel2(std::shared_ptr<IDevice> device);
  static bool close_lock(std::shared_ptr<IDevice> device);
  static bool unpair(std::shared_ptr<IDevice> device, uint32_t deviceIndex);
  // Six activity counters; empty on failure.
  static std::vector<Byte> get_activity(std::shared_ptr<IDevice> device);

  // ---- BleTorv discovery and pairing ----------------------------------------------
  static bool ble_torv_read_discovery_status(std::shared_ptr<IDevice> device, int32_t* status);
  static bool ble_torv_perform_discovery(std::shared_ptr<IDevice> device, int32_t first, int32_t second);
  // A malformed address text (not six hexadecimal parts) fails with Vxr10InvalidParamValue.
  static bool ble_torv_pair(std::shared_ptr<IDevice> device, const std::string& address, int32_t first,
                            int32_t second);
  static bool ble_torv_cancel_pairing(std::shared_ptr<IDevice> device);
  static bool ble_torv_unpair(std::shared_ptr<IDevice> device, uint32_t deviceIndex);

  // ---- pairing information, identity, firmware ------------------------------------
  static future<vxr10::PairingInfo> read_pairing_info(std::shared_ptr<IDevice> device, int slotIndex);
  static future<vxr10::BleTorvPairingInfo> ble_torv_read_pairing_info(std::shared_ptr<IDevice> device, int slotIndex);
  static future<std::vector<Byte>> read_unique_identifier_async(std::shared_ptr<IDevice> device);
  static future<ReceiverFirmwareInfo> read_receiver_firmware_info_async(std::shared_ptr<IDevice> device,
                                                                        int entryIndex);

  // ---- firmware update, session, feature mask --------------------------------------
  // The device index is the caller's (low eight bits); false when the request failed.
  static bool enter_dfu(std::shared_ptr<IDevice> device, int deviceIndex, char c0, char c1, char c2);
  static future<DfuControlInfo> read_dfu_control(std::shared_ptr<IDevice> device);
  // Written without awaiting a reply.
  static future<void> set_dfu_control(std::shared_ptr<IDevice> device, bool enable, std::vector<Byte> bytes);
  // Write the first 16 of the caller's bytes; `answer` receives the acknowledgement's byte 4.
  static bool start_session(std::shared_ptr<IDevice> device, std::vector<Byte> bytes, Byte* answer);
  static bool set_passwd0(std::shared_ptr<IDevice> device, std::vector<Byte> bytes, Byte* answer);
  static bool mdf_get_info(std::shared_ptr<IDevice> device, Byte* a, Byte* b, Byte* c);
  static bool mdf_disable_features(std::shared_ptr<IDevice> device, Byte mask);
  static bool mdf_enable_features(std::shared_ptr<IDevice> device, Byte mask);
};

}  // namespace vurov
