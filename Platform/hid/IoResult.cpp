#include "Platform/hid/IoResult.h"

#include <array>
#include <cerrno>
#include <utility>

namespace hid {
namespace {

// errno -> result code. Transient conditions (the write would block, was interrupted
// or timed out, an endpoint stalled) map to the codes the device layer treats as
// spurious; lost access, a busy or closed node and I/O errors to the access-type
// codes; the rest to codes of their own, which the device layer reports as
// unexpected. An errno missing here keeps its number: kErrnoResultBase | errno.
constexpr std::array<std::pair<int, IoResult>, 17> kErrnoTable{{
    {EAGAIN, IoResult::NotReady},
    {EINTR, IoResult::Aborted},
    {ETIMEDOUT, IoResult::NotResponding},
    {EPIPE, IoResult::PipeStalled},
    {EBUSY, IoResult::ExclusiveAccess},
    {EIO, IoResult::IoError},
    {EBADF, IoResult::NotOpen},
    {EPERM, IoResult::NotPermitted},
    {EACCES, IoResult::NotPermitted},
    {EROFS, IoResult::NotPermitted},
    {ENODEV, IoResult::NoDevice},
    {ENXIO, IoResult::NoDevice},
    {ENOENT, IoResult::NoDevice},
    {ESHUTDOWN, IoResult::NoDevice},
    {ENOMEM, IoResult::NoMemory},
    {EINVAL, IoResult::BadArgument},
    {EOVERFLOW, IoResult::Overrun},
}};

constexpr std::array<std::pair<IoResult, std::string_view>, 16> kNames{{
    {IoResult::Success, "Success"},
    {IoResult::GeneralError, "GeneralError"},
    {IoResult::NoDevice, "NoDevice"},
    {IoResult::ExclusiveAccess, "ExclusiveAccess"},
    {IoResult::IoError, "IoError"},
    {IoResult::NotOpen, "NotOpen"},
    {IoResult::NoMemory, "NoMemory"},
    {IoResult::BadArgument, "BadArgument"},
    {IoResult::NotReady, "NotReady"},
    {IoResult::NotPermitted, "NotPermitted"},
    {IoResult::Aborted, "Aborted"},
    {IoResult::NotResponding, "NotResponding"},
    {IoResult::Timeout, "Timeout"},
    {IoResult::Overrun, "Overrun"},
    {IoResult::Unsupported, "Unsupported"},
    {IoResult::PipeStalled, "PipeStalled"},
}};

}  // namespace

IoResult ioResultFromErrno(int err) {
  if (err == 0) return IoResult::Success;
  if (err == EWOULDBLOCK) return IoResult::NotReady;
  for (const auto& [e, r] : kErrnoTable)
    if (e == err) return r;
  return static_cast<IoResult>(kErrnoResultBase | (static_cast<uint32_t>(err) & 0xFFFFu));
}

std::string_view ioResultName(IoResult result) {
  for (const auto& [r, n] : kNames)
    if (r == result) return n;
  return "Unknown";
}

}  // namespace hid
