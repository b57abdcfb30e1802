// The memory of hellos seen lately, on a clock the test moves: a hello is known again while
// copies keep coming, forgotten once none came for the memory's length, and the memory
// holds a bounded number of them, letting the one seen longest ago go first. Its file is
// written at once for the first new key and then at most once per spacing, the rest at the
// next write or a flush; looking a key up writes nothing.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"
#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"

namespace corvane::orsolo {
namespace {

constexpr int64_t kSeconds = 25;

HelloReplayMemory::Digest Key(size_t n) {
  const std::string key = "public key " + std::to_string(n);
  return HelloReplayMemory::DigestOf({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
}

// A hello as the hosts take it: refused when seen before, remembered when not.
bool SeenBefore(HelloReplayMemory& memory, const HelloReplayMemory::Digest& key, int64_t now) {
  if (memory.SeenBefore(key, now)) return true;
  EXPECT_TRUE(memory.Note(key, now));
  return false;
}

TEST(HelloReplayMemoryTest, AHelloIsKnownWhileCopiesComeAndForgottenOnceTheyStop) {
  HelloReplayMemory memory(kSeconds);
  int64_t now = 1000;
  EXPECT_FALSE(SeenBefore(memory, Key(1), now));
  EXPECT_FALSE(SeenBefore(memory, Key(2), now));
  // Each copy, a second short of the length after the one before, keeps it known: long
  // past the first sighting.
  for (int copy = 0; copy < 4; ++copy) {
    now += kSeconds - 1;
    EXPECT_TRUE(SeenBefore(memory, Key(1), now)) << copy;
  }
  // The other, seen once, went at the length after its sighting.
  EXPECT_FALSE(SeenBefore(memory, Key(2), now));
  EXPECT_EQ(memory.GetRememberedCount(), 2u);
  // None for the whole length: forgotten, and the next is new (and remembered again).
  now += kSeconds;
  EXPECT_FALSE(SeenBefore(memory, Key(1), now));
  EXPECT_TRUE(SeenBefore(memory, Key(1), now));
  EXPECT_EQ(memory.GetRememberedCount(), 1u);
}

TEST(HelloReplayMemoryTest, HoldsABoundedNumberAndLetsTheOneSeenLongestAgoGo) {
  HelloReplayMemory memory(kSeconds);
  const size_t bound = HelloReplayMemory::kMaxRemembered;
  for (size_t n = 0; n < bound; ++n) EXPECT_FALSE(SeenBefore(memory, Key(n), 0));
  // Key 0 seen again: now key 1 is the one seen longest ago.
  EXPECT_TRUE(SeenBefore(memory, Key(0), 1));
  EXPECT_FALSE(SeenBefore(memory, Key(bound), 1));
  EXPECT_EQ(memory.GetRememberedCount(), bound);
  EXPECT_TRUE(SeenBefore(memory, Key(0), 2));
  EXPECT_TRUE(SeenBefore(memory, Key(bound), 2));
  EXPECT_FALSE(SeenBefore(memory, Key(1), 2));
  EXPECT_EQ(memory.GetRememberedCount(), bound);
}

// The keys the memory's file holds.
size_t KeysInFile(const std::filesystem::path& file) {
  std::optional<plist::Array> kept = ReadKeptArray(file, HelloReplayMemory::kMaxFileSize, "hello keys seen");
  return kept ? kept->size() : 0;
}

class HelloReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orsolo-hello-keys-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    file = folder / HelloReplayMemory::kFileName;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  std::filesystem::path file;
};

TEST_F(HelloReplayFileTest, NewKeysAreWrittenAtMostOncePerSpacingAndFlushedOrKeptAsTheMemoryGoes) {
  const int64_t spacing = HelloReplayMemory::kWriteSpacing;
  int64_t now = 1000;
  {
    HelloReplayMemory memory;
    memory.KeepIn(file);
    // Looking up writes nothing.
    EXPECT_FALSE(memory.SeenBefore(Key(0), now));
    EXPECT_FALSE(std::filesystem::exists(file));
    // The first new key is written at once; the next ones within the spacing wait.
    EXPECT_TRUE(memory.Note(Key(1), now));
    EXPECT_EQ(KeysInFile(file), 1u);
    for (size_t n = 2; n <= 50; ++n) EXPECT_TRUE(memory.Note(Key(n), now + spacing - 1));
    EXPECT_EQ(KeysInFile(file), 1u);
    // A key noted twice at once is told apart: the second is a copy.
    EXPECT_FALSE(memory.Note(Key(2), now + spacing - 1));
    // Past the spacing, the next key writes them all.
    EXPECT_TRUE(memory.Note(Key(51), now + spacing));
    EXPECT_EQ(KeysInFile(file), 51u);
    // Within the next spacing: waiting, until a flush (the manager's sweep).
    EXPECT_TRUE(memory.Note(Key(52), now + spacing + 1));
    EXPECT_EQ(KeysInFile(file), 51u);
    memory.Flush();
    EXPECT_EQ(KeysInFile(file), 52u);
    EXPECT_TRUE(memory.Note(Key(53), now + spacing + 2));
    EXPECT_EQ(KeysInFile(file), 52u);
    // A clock that stepped back writes at once.
    EXPECT_TRUE(memory.Note(Key(54), now - 100));
    EXPECT_EQ(KeysInFile(file), 54u);
    EXPECT_TRUE(memory.Note(Key(55), now - 100));
  }
  // What waited is written as the memory goes, and known after a restart.
  EXPECT_EQ(KeysInFile(file), 55u);
  HelloReplayMemory restarted;
  restarted.KeepIn(file);
  for (size_t n = 1; n <= 55; ++n) EXPECT_TRUE(restarted.SeenBefore(Key(n), now + 3600)) << n;
  EXPECT_FALSE(restarted.SeenBefore(Key(0), now + 3600));
}

}  // namespace
}  // namespace corvane::orsolo
