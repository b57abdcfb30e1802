/*
 * Turns a byte stream into frames with a small state machine: ParseBuffer reads header words
 * through ReadWord, then collects the payload. Its progress lives in the members between calls, so
 * input may be cut at any byte. The stream form of HandleBuffer keeps that progress, while the
 * single-shot form throws it away first.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"

#include <algorithm>

#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

// The payload buffer's first allocation; it doubles as bytes arrive, up to the size.
constexpr size_t kInitialPayloadCapacity = 16384;

// Bytes 46 41 52 53 give 0x46415253. Each shifted byte is widened to uint32_t first, as a plain
// uint8_t would become a signed int and 0x80 << 24 does not fit one.
uint32_t BigEndianWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

void Parser::Reset() {
  parseState_ = 0;
  header_ = PacketHeader{};
  payload_ = {};
  holdingCount_ = 0;
}

void Parser::Fail(const char* format, uint32_t value) {
  Reset();
  NET_THROW(format, value);
}

// False means the input ran out inside the word. With 3 bytes now and 5 later, the first call
// holds 3, the second takes 1 to complete the word and leaves 4 unread.
bool Parser::ReadWord(net::Buffer& input, uint32_t& word) {
  std::span<const uint8_t> bytes = input.Readable();
  // The direct path is open only when nothing is held, or bytes of two words would be mixed.
  if (holdingCount_ == 0 && bytes.size() >= 4) {
    word = BigEndianWord(bytes.data());
    input.AdvanceReadOffset(4);
    return true;
  }
  size_t take = std::min<size_t>(4 - holdingCount_, bytes.size());
  std::copy_n(bytes.data(), take, holding_.data() + holdingCount_);
  holdingCount_ += static_cast<uint32_t>(take);
  input.AdvanceReadOffset(take);
  if (holdingCount_ < 4) return false;
  word = BigEndianWord(holding_.data());
  holdingCount_ = 0;
  return true;
}

bool Parser::ParseBuffer(net::Buffer& input) {
  while (input.GetDataAvailableForReading() > 0) {
    if (parseState_ == 6) {
      size_t missing = header_.payloadSize - payload_.size();
      std::span<const uint8_t> bytes = input.Readable();
      size_t take = std::min(missing, bytes.size());
      // For a payload of 40,000 bytes the capacity goes from 16,384 to 32,768 and then to 40,000,
      // not 65,536.
      if (payload_.capacity() < payload_.size() + take) {
        payload_.reserve(std::min<size_t>(header_.payloadSize,
                                          std::max(payload_.size() + take, payload_.capacity() * 2)));
      }
      payload_.insert(payload_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      input.AdvanceReadOffset(take);
      // Back to state 0 before returning: what is left in the input is the start of the next
      // frame.
      if (payload_.size() == header_.payloadSize) {
        parseState_ = 0;
        return true;
      }
      continue;
    }
    uint32_t word = 0;
    if (!ReadWord(input, word)) return false;
    switch (parseState_) {
      case 0:
        if (word != PacketHeader::kMagic) Fail("Received an unrecognized packet (packetHeader.magic: %u).", word);
        header_.magic = word;
        break;
      case 1:
        if (word != PacketHeader::kVersion) Fail("Received an unrecognized packet (packetHeader.version: %u).", word);
        header_.version = word;
        break;
      case 2:
        header_.id = word;
        break;
      case 3:
        header_.reserved = word;
        break;
      case 4:
        header_.keyMarker = word;
        break;
      case 5:
        // State 6 relies on a size of at least 1, since the loop only completes a payload while
        // input is left.
        if (word == 0 || word >= maxPayloadSize_) Fail("Invalid payload size: %u.", word);
        header_.payloadSize = word;
        payload_.clear();
        payload_.reserve(std::min<size_t>(word, kInitialPayloadCapacity));
        break;
    }
    ++parseState_;
  }
  return false;
}

// The size is read before the move empties the vector, and the member is then set to a fresh one
// for the next frame.
net::Buffer Parser::TakePayload() {
  size_t size = payload_.size();
  net::Buffer payload(std::move(payload_), net::Endianness::kBig, 0, size);
  payload_ = {};
  return payload;
}

// Both forms decode the header words as big-endian themselves, whatever byte order the
// input buffer was made with, and leave that order as it was.
bool Parser::HandleBuffer(net::Buffer& input, PacketHeader& header, net::Buffer& payload) {
  Reset();
  if (!ParseBuffer(input)) return false;
  header = header_;
  payload = TakePayload();
  return true;
}

void Parser::HandleBuffer(net::Buffer& input, PacketHandler& handler) {
  while (ParseBuffer(input)) {
    // The parser stands in state 0 by now, so a handler that throws leaves it at a frame boundary.
    // The header is a copy of its own, untouched by whatever the handler does to the parser.
    PacketHeader header = header_;
    handler.HandlePacket(header, TakePayload());
  }
}

}  // namespace corvane::orsolo
