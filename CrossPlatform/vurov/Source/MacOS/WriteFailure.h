#pragma once
// How a failed HID output report is classified: the library error code the write
// fails with, and what the device does about it.

#include <cstdint>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "Platform/hid/IoResult.h"

namespace vurov {

enum class WriteFailureKind {
  Spurious,     // transient: the request engine may try again
  AccessDenied, // the device refused access: exclusive-access recovery
  Unexpected,   // anything else: reported once per distinct result
};

struct WriteFailure {
  WriteFailureKind kind;
  ErrorCode code;
};

// The class of a non-zero result.
WriteFailure classifyWriteFailure(hid::IoResult result);

}  // namespace vurov
