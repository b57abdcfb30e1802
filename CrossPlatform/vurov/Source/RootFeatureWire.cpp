/*
 * Builds the parameter bytes of two requests, reads their replies into plain structs and tells
 * whether two queued pings match, without keeping any state.
 */
#include "CrossPlatform/vurov/Source/RootFeatureWire.h"

namespace vurov::root_wire {

using vextor::byte_at;

// Id 0x1B04 gives the bytes 0x1B and 0x04; the casts drop higher bits.
Bytes get_feature_params(uint32_t feature_id) {
  return {static_cast<Byte>(feature_id >> 8), static_cast<Byte>(feature_id)};
}

GetFeatureResponse decode_get_feature(std::span<const Byte> payload) {
  // A type byte of 0x60 reads as hidden and engineering but not obsolete.
  const Byte type = byte_at(payload, 1);
  return {byte_at(payload, 0), (type & 0x80) != 0, (type & 0x40) != 0, (type & 0x20) != 0, byte_at(payload, 2)};
}

Bytes ping_params(uint32_t value, FeatureProtocol protocol) {
  const Byte ping = static_cast<Byte>(value);
  if (protocol == FeatureProtocol::Pellpp) return {ping, 0, 0};
  return {0, 0, ping};
}

TargetSwResponse decode_target_sw(std::span<const Byte> payload) {
  return {byte_at(payload, 0), byte_at(payload, 1)};
}

bool test_ping_merge(const Bytes& queued_payload, const Bytes& new_payload) {
  if (queued_payload.size() < 3 || new_payload.size() < 3) return false;
  return (queued_payload[2] & 0x0F) == (new_payload[2] & 0x0F);
}

}  // namespace vurov::root_wire
