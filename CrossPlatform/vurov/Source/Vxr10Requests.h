#pragma once
// The request bytes of every Vextor 1.0 register command of the library, one builder per
// command, and the decoders of their replies. The register commands send these through
// the receiver's device object; the simulated receiver and the tests read the same forms.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Vxr10Message.h"

namespace vurov::vxr10 {

// ---- requests --------------------------------------------------------------------
Bytes set_receiver_connection_state_request(bool reportAll);
Bytes read_receiver_connection_state_request();
// Tavrin receiver: sub-register 0x40 + slot; newer family: 0x61 + slot and the part.
Bytes read_paired_device_name_request(int slotIndex, bool bleTorvReceiver, int part);
Bytes short_register_read_request(Byte reg);
Bytes short_register_write_request(Byte reg, Byte p0, Byte p1, Byte p2);
Bytes open_lock_request();
Bytes open_lock_Vantrel2_request();
Bytes close_lock_request();
Bytes unpair_request(unsigned deviceIndex);
Bytes get_activity_request();
Bytes ble_torv_read_discovery_status_request();
Bytes ble_torv_perform_discovery_request(int first, int second);
// The address is given as its six bytes, least significant first.
Bytes ble_torv_pair_request(const std::array<Byte, 6>& addressLsbFirst, int first, int second);
Bytes ble_torv_cancel_pairing_request();
Bytes ble_torv_unpair_request(unsigned deviceIndex);
Bytes read_pairing_info_request(int slotIndex);
Bytes ble_torv_read_pairing_info_request(int slotIndex);
Bytes enter_dfu_request(int deviceIndex, char c0, char c1, char c2);
Bytes read_dfu_control_request();
Bytes set_dfu_control_request(bool enable, std::span<const Byte> params);
Bytes start_session_request(std::span<const Byte> params);
Bytes set_passwd0_request(std::span<const Byte> params);
Bytes mdf_get_info_request();
Bytes mdf_disable_features_request(Byte mask);
Bytes mdf_enable_features_request(Byte mask);
Bytes read_unique_identifier_request();
Bytes read_receiver_firmware_info_request(int entryIndex);
Bytes config_pending_read_request();
// The write of register 0x03 built from its read reply: byte 4 gains the bit, 5 and 6 as read.
Bytes config_pending_write_request(std::span<const Byte> reply, uint32_t bit);

// Parses an address text "a6:05:04:03:02:01" (most significant byte first) into its six
// bytes, least significant first. The text is split at every ":" (a final ":" adds no
// piece); each of the first six pieces gives the low eight bits of its leading
// hexadecimal digits (0 for none). False, with nothing written, for fewer than six pieces.
bool parse_address_text(const std::string& text, std::array<Byte, 6>& addressLsbFirst);

// ---- replies ---------------------------------------------------------------------
struct ConnectionState {
  int32_t connectedDevices = 0;  // byte 5
  int32_t remainingSlots = 0;    // byte 6
};
// Short replies are read as if padded with zero bytes.
ConnectionState decode_connection_state(std::span<const Byte> reply);

struct PairedDeviceName {
  std::string name;                // may hold NUL characters
  int32_t device_name_length = 0;  // total length announced by part 1 of the newer family
};
// Tavrin receiver: byte 5 the length (at most 14), bytes 6 on the characters.
PairedDeviceName decode_tavrin_device_name(std::span<const Byte> reply);
// Newer family: part 1 announces the total length in byte 6 and carries 13 characters
// from byte 7; later parts carry 14 characters from byte 6.
PairedDeviceName decode_ble_torv_device_name_part(std::span<const Byte> reply, int part);
// Number of parts after part 1 for a total name length, given part 1's 13 characters.
int ble_torv_name_further_parts(int totalLength);

struct PairingInfo {
  uint32_t value7 = 0;    // byte 11
  uint32_t value5 = 0;    // byte 9
  uint32_t value3_4 = 0;  // bytes 7, 8 big-endian
};
PairingInfo decode_pairing_info(std::span<const Byte> reply);

struct BleTorvPairingInfo {
  Byte value10 = 0;          // byte 14
  uint32_t value1 = 0;       // byte 5, low four bits
  uint32_t value2_3 = 0;     // bytes 6, 7 little-endian
  uint32_t value11 = 0;      // byte 15
  bool value12_zero = true;  // byte 16 is 0
  uint32_t value4_7 = 0;     // bytes 8 to 11 big-endian
  uint32_t value8 = 0;       // byte 12
  uint32_t value9 = 0;       // byte 13
};
BleTorvPairingInfo decode_ble_torv_pairing_info(std::span<const Byte> reply);

struct DfuControlInfo {
  bool enabled = false;  // byte 4 bit 0
  int32_t value2 = 0;    // byte 6
  int32_t value3 = 0;    // byte 7
};
DfuControlInfo decode_dfu_control(std::span<const Byte> reply);

// The unique identifier: the reply's bytes from byte 4 up to the first zero byte.
Bytes decode_unique_identifier(std::span<const Byte> reply);

struct ReceiverFirmwareInfo {
  uint32_t value0 = 0;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3_4 = 0;  // bytes 7, 8 big-endian
  Bytes value5_9;         // bytes 9 to 13, always five bytes
};
ReceiverFirmwareInfo decode_receiver_firmware_info(std::span<const Byte> reply);

}  // namespace vurov::vxr10
