#pragma once
// The library's error codes, their printed names, and the rules that turn the wire error
// number of a device's error report into a code.

#include <cstdint>
#include <ostream>

namespace vurov {

enum class ErrorCode : int32_t {
#define VUROV_ERROR_CODE(name, value) name = value,
#include "CrossPlatform/vurov/Source/ErrorCodes.def"
#undef VUROV_ERROR_CODE
};

inline constexpr int kErrorCodeCount = 107;

// The enumerator's name; "Unknown" for any value outside 0 to 106.
const char* error_code_name(const ErrorCode& code);
std::ostream& operator<<(std::ostream& os, ErrorCode code);

// Whether a request failed because the device did not take it now: it answered busy or
// out of resources, or gave no answer (a request whose tries all met Busy ends so too). A
// later request may well succeed.
bool is_transient_error(ErrorCode code);

// Wire error number of an error report to a code; a wire number 0 is still a failure.
ErrorCode vxr10_error_code(unsigned wire_error);   // 8 + e for e <= 12, else Vxr10UnknownError
ErrorCode vxr20_error_code(unsigned wire_error);   // 44 + e for e <= 9, else Vxr20UnknownError
ErrorCode pellpp_error_code(unsigned wire_error);  // 92 + e for e <= 12, 14 NotAuthorized, else Unknown

}  // namespace vurov
