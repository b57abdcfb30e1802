#pragma once
// Cuts received bytes into frames.
//
//   state  reads         check                                  then
//   0      u32 magic     0x46415253, else "Received an          1
//                        unrecognized packet (packetHeader.magic: %u)."
//   1      u32 version   1, else "... (packetHeader.version: %u)."  2
//   2      u32 id        -                                      3
//   3      u32 reserved  -                                      4
//   4      u32 keyMarker -                                      5
//   5      u32 payloadSize  1 <= size < maxPayloadSize, else    6
//                        "Invalid payload size: %u."
//   6      payload bytes as many as there are, up to the size   0 when complete
//
// A u32 split across reads is gathered in a 4-byte holding area. The payload buffer grows
// as its bytes arrive, so a header alone makes the receiver allocate nothing large. Before
// raising, the parser goes back to state 0 with nothing buffered.

#include <array>
#include <cstdint>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "Platform/net/Buffer.h"

namespace corvane::orsolo {

class Parser {
 public:
  class PacketHandler {
   public:
    virtual ~PacketHandler() = default;
    virtual void HandlePacket(const PacketHeader& header, net::Buffer payload) = 0;
  };

  explicit Parser(uint32_t maxPayloadSize = PacketHeader::kMaxPayloadSize) : maxPayloadSize_(maxPayloadSize) {}

  // The bound applies from the next payload size read.
  void SetMaxPayloadSize(uint32_t maxPayloadSize) { maxPayloadSize_ = maxPayloadSize; }
  uint32_t GetMaxPayloadSize() const { return maxPayloadSize_; }
  uint32_t GetState() const { return parseState_; }

  // Single shot: starts from state 0; true when one whole frame was read from `input`'s
  // read position (the rest stays unread), false when the input ran out first.
  bool HandleBuffer(net::Buffer& input, PacketHeader& header, net::Buffer& payload);
  // Stream: goes on from where the last call stopped and hands every complete frame over,
  // in order.
  void HandleBuffer(net::Buffer& input, PacketHandler& handler);

  void Reset();

 private:
  bool ParseBuffer(net::Buffer& input);
  bool ReadWord(net::Buffer& input, uint32_t& word);
  [[noreturn]] void Fail(const char* format, uint32_t value);
  net::Buffer TakePayload();

  uint32_t maxPayloadSize_;
  uint32_t parseState_ = 0;
  PacketHeader header_;
  std::vector<uint8_t> payload_;
  std::array<uint8_t, 4> holding_{};
  uint32_t holdingCount_ = 0;
};

}  // namespace corvane::orsolo
