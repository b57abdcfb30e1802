#pragma once
// Texts made from firmware information: the formatted version of an entity, the model
// id, and the serial number.
//
//   formatted version   BCD version 12 04, build 00 33, prefix MPM -> "12.4.33";
//                       a "U<digit> " prefix puts the digit before the major: "124.1.21";
//                       values that are not packed BCD are converted (clamped to 9999)
//   model id            (transport << 16) | pid1, or the product id when transport is 0
//   serial number       12 bytes, non-printable as spaces; "" when none is printable

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov {

// Which entity a formatted version is asked for, by the entity's name prefix.
enum class firmwareType : int32_t { Main = 0, Boot = 1 };

namespace fwversion {

// Whether an entity's prefix names a firmware type (exact three characters).
bool prefix_matches(firmwareType type, const std::string& prefix);

uint16_t convertToBCDIfNeeded(uint16_t value);
std::string toBCDString(uint16_t value);
bool isUSBPrefix(const std::string& prefix);
// "major.minor.build" of an entity.
std::string formatted_version(const std::string& prefix, uint16_t bcdVersion, uint16_t bcdBuild);

// (transport << 16) | pid1; nullopt when transport is 0 (the device's product id applies).
std::optional<uint32_t> model_id(uint32_t transport, uint32_t pid1);

// Bytes 0-11 of an answer that holds at least 12 bytes.
std::string decodeSerialNumber(std::span<const Byte> payload);

}  // namespace fwversion
}  // namespace vurov
