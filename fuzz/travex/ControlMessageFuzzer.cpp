// A control message's bytes from another computer: the envelope, and the host-switch and
// magnet-change bodies it may carry.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "CrossPlatform/travex/src/ControlMessage.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMagnetChangeMessage.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "Platform/net/Exception.h"

// Decodes the input as an envelope, then gives the same body to both message parsers, whatever the
// message id says. A reader and writer that disagree end in a trap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::travex;
  auto envelope = ControlEnvelope::Decode(std::span<const std::uint8_t>(data, size));
  if (!envelope) {
    // Refusal is accepted only for input shorter than the header.
    if (size >= ControlEnvelope::kHeaderSize) __builtin_trap();
    return 0;
  }
  if (envelope->Encode() != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
  MessageStringFromId(envelope->messageId);
  TravexHostSwitchMessage hostSwitch = TravexHostSwitchMessage::Parse(envelope->body);
  // Two serialized forms are compared, not the body itself, so a parse may normalise what it
  // reads.
  if (TravexHostSwitchMessage::Parse(hostSwitch.Serialize()).Serialize() != hostSwitch.Serialize()) __builtin_trap();
  // Only this parser may throw net::Exception; from the host-switch parse above it would escape
  // and end the run.
  try {
    TravexHostSwitchMagnetChangeMessage magnet = TravexHostSwitchMagnetChangeMessage::Parse(envelope->body);
    if (TravexHostSwitchMagnetChangeMessage::Parse(magnet.Serialize()).Serialize() != magnet.Serialize())
      __builtin_trap();
  } catch (const net::Exception&) {
  }
  return 0;
}
