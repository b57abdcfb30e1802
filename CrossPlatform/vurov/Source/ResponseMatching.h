#pragma once
// Whether a report answers a request: the rule the classification of incoming reports
// and the merge of queued requests share.
//
//   Vextor 2.0 error (5+ bytes, byte 2 0xFF): R1 = C1, R3 = C2, R4 = C3
//   Vextor 1.0 error (5+ bytes, byte 2 0x8F): R3 = C2, R4 = C3, and R1 = C1 or (R1 = 0, C1 = 0xFF)
//   otherwise: bytes 1-3 equal, and the bytes at 4 + p for each echoed position p equal
// Bytes beyond the end of either side read as 0; an error report that fails its own rule
// is compared by the plain rule.

#include <span>

#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::vextor {

bool response_matches_request(std::span<const Byte> report, std::span<const Byte> command,
                              std::span<const unsigned> echoed_positions);

}  // namespace vurov::vextor
