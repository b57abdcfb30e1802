/*
 * Pins the set of product ids from both sides and the answer given for whole lists, the empty one
 * included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Mac/drvprobe/DriverNeed.h"

namespace drvprobe {
namespace {

TEST(DriverNeed, ProductIdSet) {
  for (uint32_t pid : {0xB00Cu, 0xB00Du, 0xB010u, 0xB011u, 0xB316u, 0xB317u, 0xB318u}) EXPECT_TRUE(needsDriver(pid)) << pid;
  // Neighbours of listed ids must not match, and 0x1B316 shares its low 16 bits with 0xB316, so
  // comparing only 16 bits would fail here.
  for (uint32_t pid : {0xB00Bu, 0xB00Eu, 0xB00Fu, 0xB319u, 0x4082u, 0u, 0x1B316u}) EXPECT_FALSE(needsDriver(pid)) << pid;
}

TEST(DriverNeed, AnswerForAListOfDevices) {
  struct Case {
    std::vector<uint32_t> pids;
    const char* line;
    int exitStatus;
  };
  const Case cases[] = {
      {{}, "No", 0},
      {{0xB00E}, "No", 0},
      {{0x4082, 0xB00B}, "No", 0},
      {{0x4082, 0xB316}, "Yes", 1},
      {{0xB316, 0xB010}, "Yes", 1},
  };
  for (const Case& c : cases) {
    const Answer a = answerFor(anyNeedsDriver(c.pids));
    EXPECT_STREQ(a.line, c.line);
    EXPECT_EQ(a.exitStatus, c.exitStatus);
  }
}

}  // namespace
}  // namespace drvprobe
