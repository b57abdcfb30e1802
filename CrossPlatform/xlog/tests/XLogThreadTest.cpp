// The log thread: idle flush, shutdown in file mode, and the bounded history of memory mode.
// The library's state is put back before each test (see XLogTestSupport.h).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"
#include "testing/Patience.h"

namespace vurov {
namespace {

// Waits for the log thread to have done something; false after a generous bound.
bool eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

size_t countIn(const std::filesystem::path& file, const std::string& needle) {
  return xlogtest::recordsWith(xlogtest::records(xlogtest::readFile(file)), needle).size();
}

TEST(XLogThread, IdleFileModeStoreIsFlushedAndSaysFirstFlushOnce) {
  xlogtest::TemporaryHome home;
  LogBuffer::g().startDelay = std::chrono::steady_clock::duration::zero();
  LogBuffer::g().idleFlushDelay = std::chrono::milliseconds(5);
  EnableLogging(true);
  xTrace2a("Device", XLOG_LEVEL_INFO, "f", "hello");
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  // Nothing reaches the file before an idle flush: it is written through a buffer. The
  // log thread may go idle once before "hello" is stored, so the first flush can come
  // before it; both reach the file, and "First flush" is said only once.
  ASSERT_TRUE(eventually([&] {
    return countIn(files[0], "First flush") == 1 && countIn(files[0], "hello") == 1;
  }));
  xTrace2a("Device", XLOG_LEVEL_INFO, "f", "again");
  ASSERT_TRUE(eventually([&] { return countIn(files[0], "again") == 1; }));
  EXPECT_EQ(countIn(files[0], "First flush"), 1u);
}

TEST(XLogThread, ShutdownInFileModeWritesEveryPendingMessage) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  constexpr int kMessages = 3000;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_TRUE(xTrace2a("Device", XLOG_LEVEL_DEBUG, "f", "message %d", i));
  }
  XLogShutdown();
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  auto all = xlogtest::records(xlogtest::readFile(files[0]));
  int next = 0;
  for (const auto& record : all) {
    if (record.text.rfind("f message ", 0) == 0) {
      ASSERT_EQ(record.text, "f message " + std::to_string(next));
      ++next;
    }
  }
  EXPECT_EQ(next, kMessages);
  EXPECT_EQ(xlogtest::recordsWith(all, "joining log thread").size(), 1u);
}

TEST(XLogThread, MemoryModeKeepsTheFirstRingAndDropsTheSecondOldest) {
  xlogtest::TemporaryHome home;
  auto& globals = LogBuffer::g();
  globals.startDelay = std::chrono::steady_clock::duration::zero();
  gInitialized = true;
  gEnableTracing = 1;
  SetTraceOutput(XLOG_OUTPUT_MEMORY);

  // Store until the log thread has dropped a ring, and a little more.
  int stored = 0;
  int extra = -1;
  const int limit = 20 * static_cast<int>(LogBuffer::kStartRecords);
  while (stored < limit && extra != 0) {
    if (xTrace2a("Device", XLOG_LEVEL_DEBUG, "f", "m %d", stored)) {
      ++stored;
      if (extra > 0) {
        --extra;
      } else if (extra < 0 && globals.discarded.load() > 0) {
        extra = 100;
      }
    } else {
      std::this_thread::yield();  // the ring is full until the log thread replaces it
    }
  }
  ASSERT_GT(globals.discarded.load(), 0u) << "stored " << stored << " messages";

  const std::string path = (home.path() / "dump.dblog").string();
  ASSERT_EQ(DumpLog(path.c_str()), 0u);
  const uint64_t discarded = globals.discarded.load();
  {
    std::lock_guard lock(globals.mutex);
    EXPECT_LE(globals.retired.size(), 5u);
  }

  auto all = xlogtest::records(xlogtest::readFile(path));
  int previous = -1;
  int jumps = 0;
  bool markerSeen = false;
  for (const auto& record : all) {
    if (record.text == "LogBuffer::dump_messages discarded " + std::to_string(discarded) + " log entries") {
      markerSeen = true;
      continue;
    }
    if (record.text.rfind("f m ", 0) != 0) {
      continue;
    }
    const int index = std::stoi(record.text.substr(4));
    if (previous < 0) {
      EXPECT_EQ(index, 0) << "the first ring is kept";
    } else if (index != previous + 1) {
      EXPECT_TRUE(markerSeen) << "messages are missing only where the marker says so";
      EXPECT_GT(index, previous + 1);
      EXPECT_LE(static_cast<uint64_t>(index - previous - 1), discarded);
      ++jumps;
    }
    previous = index;
  }
  EXPECT_TRUE(markerSeen);
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(previous, stored - 1) << "the newest messages are kept";
}

}  // namespace
}  // namespace vurov
