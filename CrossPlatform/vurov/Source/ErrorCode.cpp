#include "CrossPlatform/vurov/Source/ErrorCode.h"

#include <iterator>

namespace vurov {

using enum ErrorCode;

namespace {

constexpr const char* kErrorCodeNames[] = {
#define VUROV_ERROR_CODE(name, value) #name,
#include "CrossPlatform/vurov/Source/ErrorCodes.def"
#undef VUROV_ERROR_CODE
};
static_assert(std::size(kErrorCodeNames) == kErrorCodeCount);

// Each family: the codes of wire errors 0..n-1, then the code of every other number.
constexpr ErrorCode kVxr10Family[] = {
    Vxr10Success,       Vxr10InvalidSubid,       Vxr10InvalidAddress,    Vxr10InvalidValue,
    Vxr10ConnectFail,   Vxr10TooManyDevices,     Vxr10AlreadyExists,     Vxr10Busy,
    Vxr10UnknownDevice, Vxr10ResourceError,      Vxr10RequestUnavailable, Vxr10InvalidParamValue,
    Vxr10WrongPinCode,
};
constexpr ErrorCode kVxr20Family[] = {
    Vxr20NoError,    Vxr20Unknown,  Vxr20InvalidArgument,     Vxr20OutOfRange,
    Vxr20HwError,    Vxr20NotAllowed, Vxr20InvalidFeatureIndex, Vxr20InvalidFunctionId,
    Vxr20Busy,       Vxr20Unsupported,
};
constexpr ErrorCode kPellppFamily[] = {
    PellppNoError,      PellppInvalidFeature, PellppInvalidFunctionId, PellppInvalidSize,
    PellppInvalidSwid,  PellppInvalidParam,   PellppTimeout,           PellppLowResource,
    PellppNotConnected, PellppBusy,           PellppNotAvailable,      PellppFailed,
    PellppMalformed,    PellppUnknownError,   PellppNotAuthorized,
};

template <size_t N>
ErrorCode lookup(const ErrorCode (&family)[N], unsigned wire_error, ErrorCode otherwise) {
  return wire_error < N ? family[wire_error] : otherwise;
}

}  // namespace

const char* error_code_name(const ErrorCode& code) {
  int value = static_cast<int>(code);
  if (value < 0 || value >= kErrorCodeCount) return "Unknown";
  return kErrorCodeNames[value];
}

std::ostream& operator<<(std::ostream& os, ErrorCode code) { return os << error_code_name(code); }

bool is_transient_error(ErrorCode code) {
  return code == ErrorCode::NoResponse || code == ErrorCode::Vxr10Busy || code == ErrorCode::Vxr20Busy || code == ErrorCode::Vxr10ResourceError;
}

ErrorCode vxr10_error_code(unsigned wire_error) {
  return lookup(kVxr10Family, wire_error, Vxr10UnknownError);
}

ErrorCode vxr20_error_code(unsigned wire_error) {
  return lookup(kVxr20Family, wire_error, Vxr20UnknownError);
}

ErrorCode pellpp_error_code(unsigned wire_error) {
  return lookup(kPellppFamily, wire_error, PellppUnknownError);
}

}  // namespace vurov
