// The memory of hellos seen lately, on a clock the test moves: a hello is known again while
// copies keep coming, forgotten once none came for the memory's length, and the memory
// holds a bounded number of them, letting the one seen longest ago go first.

#include <gtest/gtest.h>

#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"

namespace corvane::orsolo {
namespace {

constexpr int64_t kSeconds = 25;

HelloReplayMemory::Digest Key(size_t n) {
  const std::string key = "public key " + std::to_string(n);
  return HelloReplayMemory::DigestOf({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
}

TEST(HelloReplayMemoryTest, AHelloIsKnownWhileCopiesComeAndForgottenOnceTheyStop) {
  HelloReplayMemory memory(kSeconds);
  int64_t now = 1000;
  EXPECT_FALSE(memory.SeenBefore(Key(1), now));
  EXPECT_FALSE(memory.SeenBefore(Key(2), now));
  // Each copy, a second short of the length after the one before, keeps it known: long
  // past the first sighting.
  for (int copy = 0; copy < 4; ++copy) {
    now += kSeconds - 1;
    EXPECT_TRUE(memory.SeenBefore(Key(1), now)) << copy;
  }
  // The other, seen once, went at the length after its sighting.
  EXPECT_FALSE(memory.SeenBefore(Key(2), now));
  EXPECT_EQ(memory.GetRememberedCount(), 2u);
  // None for the whole length: forgotten, and the next is new (and remembered again).
  now += kSeconds;
  EXPECT_FALSE(memory.SeenBefore(Key(1), now));
  EXPECT_TRUE(memory.SeenBefore(Key(1), now));
  EXPECT_EQ(memory.GetRememberedCount(), 1u);
}

TEST(HelloReplayMemoryTest, HoldsABoundedNumberAndLetsTheOneSeenLongestAgoGo) {
  HelloReplayMemory memory(kSeconds);
  const size_t bound = HelloReplayMemory::kMaxRemembered;
  for (size_t n = 0; n < bound; ++n) EXPECT_FALSE(memory.SeenBefore(Key(n), 0));
  // Key 0 seen again: now key 1 is the one seen longest ago.
  EXPECT_TRUE(memory.SeenBefore(Key(0), 1));
  EXPECT_FALSE(memory.SeenBefore(Key(bound), 1));
  EXPECT_EQ(memory.GetRememberedCount(), bound);
  EXPECT_TRUE(memory.SeenBefore(Key(0), 2));
  EXPECT_TRUE(memory.SeenBefore(Key(bound), 2));
  EXPECT_FALSE(memory.SeenBefore(Key(1), 2));
  EXPECT_EQ(memory.GetRememberedCount(), bound);
}

}  // namespace
}  // namespace corvane::orsolo
