#pragma once
// The control messages the computers of a mouse send each other, carried as the payload
// of a device data packet:
//
//   offset 0  content type     always 2 (text)
//   offset 1  message id       0-8, table below
//   offset 2  sender           the sender's host index on the mouse, low 8 bits (0xFF: unknown)
//   offset 3  body             JSON text, UTF-8, no terminating zero; length - 3 bytes

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::travex {

enum ContentType : std::uint8_t { CONTENT_TYPE_TEXT = 2 };

enum MessageId : std::uint8_t {
  MESSAGE_ID_CONFIG = 0,
  MESSAGE_ID_HOST_SWITCH = 1,
  MESSAGE_ID_CURRENT_HOST_CHANGE = 2,
  MESSAGE_ID_CLIPBOARD_SET = 3,
  MESSAGE_ID_CLIPBOARD_GET = 4,
  MESSAGE_ID_MANUAL_CONNECT_CONFIG = 5,
  MESSAGE_ID_UNKNOWN_HOST = 6,
  MESSAGE_ID_ACTIVE_HOST_CHANGE = 7,
  MESSAGE_ID_HOST_SWITCH_MAGNET_CHANGE = 8,
};

// The id's name; "UNKNOWN" for an id outside the table.
const char* MessageStringFromId(std::uint8_t id);

struct ControlEnvelope {
  static constexpr size_t kHeaderSize = 3;
  static constexpr std::uint8_t kUnknownSender = 0xFF;

  std::uint8_t contentType = CONTENT_TYPE_TEXT;
  std::uint8_t messageId = MESSAGE_ID_CONFIG;
  std::uint8_t senderHostIndex = kUnknownSender;
  std::string body;

  std::vector<std::uint8_t> Encode() const;
  // nullopt for fewer than three bytes.
  static std::optional<ControlEnvelope> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace corvane::travex
