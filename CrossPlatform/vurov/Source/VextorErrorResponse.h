#pragma once
// Error responses of the three feature protocols and the error code a caller receives
// for each (the error code byte travels along as the system code).
//
//   byte 2   protocol of the device   byte 5          code
//   0x8F     any                      0-12 / 13+      Vxr10Success… Vxr10WrongPinCode / Vxr10UnknownError
//   0xFF     Vextor 2.0 (and unknown) 0-9 / 10+       Vxr20NoError… Vxr20Unsupported / Vxr20UnknownError
//   0xFF     Pellar++                 0-12, 14 / else PellppNoError… PellppMalformed, PellppNotAuthorized / PellppUnknownError
//
// Error code 0 is a failure too. A device whose protocol is not known yet (0, or any
// value outside 1-3) is read as Vextor 2.0, as Vextor 1.0 devices are.

#include <optional>
#include <span>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::vextor {

// True for a report of at least 4 bytes whose byte 2 is 0xFF or 0x8F.
bool is_error_response(std::span<const Byte> report);

// The error code of an error report under a feature protocol (byte 2, byte 5 as in the
// table above); nullopt for a report that is no error response.
std::optional<ErrorCode> error_code_of(std::span<const Byte> report, unsigned feature_protocol);

// The table itself: the code for an error marker (0x8F or 0xFF), a protocol and an error byte.
ErrorCode error_code_for(Byte marker, unsigned feature_protocol, Byte wire_error);

}  // namespace vurov::vextor
