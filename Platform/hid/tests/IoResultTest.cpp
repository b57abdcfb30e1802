/*
 * Checks how errno values turn into IoResult codes and how those codes are named in log lines.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "Platform/hid/IoResult.h"

namespace hid {
namespace {

TEST(IoResult, ErrnoMapsOntoTheClassifiedCodes) {
  struct Case {
    int err;
    uint32_t code;
  };
  // EXDEV stands for an errno without a code of its own: it comes back OR-ed into
  // kErrnoResultBase, so the number survives.
  const Case cases[] = {
      {0, 0},
      // spurious: the device layer lets the request engine try again
      {EAGAIN, 0xE00002D8}, {EINTR, 0xE00002EB}, {ETIMEDOUT, 0xE00002ED}, {EPIPE, 0xE000404F},
      // access-type: exclusive-access recovery
      {EBUSY, 0xE00002C5}, {EIO, 0xE00002CA}, {EBADF, 0xE00002CD}, {EPERM, 0xE00002E2}, {EACCES, 0xE00002E2},
      // unexpected
      {ENODEV, 0xE00002C0}, {ENOMEM, 0xE00002BD}, {EINVAL, 0xE00002C2},
      {EXDEV, kErrnoResultBase | EXDEV},
  };
  for (const auto& c : cases) EXPECT_EQ(toCode(ioResultFromErrno(c.err)), c.code) << "errno " << c.err;
}

TEST(IoResult, NamesForLogLines) {
  EXPECT_EQ(ioResultName(IoResult::ExclusiveAccess), "ExclusiveAccess");
  // The cast makes a value with no enumerator.
  EXPECT_EQ(ioResultName(static_cast<IoResult>(0x1234)), "Unknown");
}

}  // namespace
}  // namespace hid
