#pragma once
// Result codes of HID operations. The values are the I/O return codes the device
// layer classifies when a write fails (spurious, access-type, other); the Linux back
// end maps each errno of open(2), read(2) and write(2) onto one of them.

#include <cstdint>
#include <string_view>

namespace hid {

enum class IoResult : uint32_t {
  Success = 0,
  GeneralError = 0xE00002BC,
  NoDevice = 0xE00002C0,
  ExclusiveAccess = 0xE00002C5,
  IoError = 0xE00002CA,
  NotOpen = 0xE00002CD,
  NoMemory = 0xE00002BD,
  BadArgument = 0xE00002C2,
  NotReady = 0xE00002D8,
  NotPermitted = 0xE00002E2,
  Aborted = 0xE00002EB,
  NotResponding = 0xE00002ED,
  Timeout = 0xE00002D6,
  Overrun = 0xE00002E8,
  Unsupported = 0xE00002C7,
  PipeStalled = 0xE000404F,
};

// Results for an errno without a code of its own carry the errno in the low 16 bits.
inline constexpr uint32_t kErrnoResultBase = 0xE0010000u;

// The result a failed system call with this errno stands for.
IoResult ioResultFromErrno(int err);

// The name of a result code, for log lines ("NotReady"); "Unknown" for other values.
std::string_view ioResultName(IoResult result);

inline uint32_t toCode(IoResult r) { return static_cast<uint32_t>(r); }

}  // namespace hid
