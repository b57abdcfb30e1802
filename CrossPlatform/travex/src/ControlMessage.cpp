#include "CrossPlatform/travex/src/ControlMessage.h"

#include <algorithm>

namespace corvane::travex {

const char* MessageStringFromId(std::uint8_t id) {
  static constexpr const char* kNames[] = {
      "MESSAGE_ID_CONFIG",           "MESSAGE_ID_HOST_SWITCH",           "MESSAGE_ID_CURRENT_HOST_CHANGE",
      "MESSAGE_ID_CLIPBOARD_SET",    "MESSAGE_ID_CLIPBOARD_GET",         "MESSAGE_ID_MANUAL_CONNECT_CONFIG",
      "MESSAGE_ID_UNKNOWN_HOST",     "MESSAGE_ID_ACTIVE_HOST_CHANGE",    "MESSAGE_ID_HOST_SWITCH_MAGNET_CHANGE",
  };
  return id < std::size(kNames) ? kNames[id] : "UNKNOWN";
}

std::vector<std::uint8_t> ControlEnvelope::Encode() const {
  std::vector<std::uint8_t> bytes(kHeaderSize + body.size());
  bytes[0] = contentType;
  bytes[1] = messageId;
  bytes[2] = senderHostIndex;
  std::copy(body.begin(), body.end(), bytes.begin() + kHeaderSize);
  return bytes;
}

std::optional<ControlEnvelope> ControlEnvelope::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  ControlEnvelope envelope;
  envelope.contentType = bytes[0];
  envelope.messageId = bytes[1];
  envelope.senderHostIndex = bytes[2];
  envelope.body.assign(bytes.begin() + kHeaderSize, bytes.end());
  return envelope;
}

}  // namespace corvane::travex
