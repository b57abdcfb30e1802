// The memory store: placement of texts in the ring, refusals and their report, ring
// replacement, the order of writing, dumps with the discard marker, and concurrent
// writers. The library's state is put back before each test (see XLogTestSupport.h).

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"

namespace vurov {
namespace {

// Packed size of a message stored with the one-character tag "t" and function "f".
constexpr unsigned kPackedOverhead = 1 + 1 + 5;

// Rings used directly; their records are written to a log file of the test's own, and the
// store's own lines go to standard output (captured where a test reads them).
class XLogRing : public ::testing::Test {
 protected:
  // Prepares the library without its own start-up: gInitialized is true, so trace calls neither
  // read platform settings nor run xLogInit. Trace lines go to standard output alone and stay out
  // of the log file, which is opened directly and holds just the records that rings write.
  void SetUp() override {
    gInitialized = true;
    gEnableTracing = 1;
    gTracingOutput = XLOG_OUTPUT_STDOUT;
    gTracingLevel = XLOG_LEVEL_VERBOSE;
    gLogTagLevel = XLOG_LEVEL_VERBOSE;
    path_ = (home_.path() / "ring.dblog").string();
    open_logfile(path_.c_str());
  }

  static bool store(LogBuffer& ring, const std::string& message) {
    return ring.insert_nonstatic(1, 2, 3, XLOG_LEVEL_INFO, "t", "f", message.c_str(),
                                 static_cast<unsigned>(message.size()));
  }
  // A message whose packed text takes `packed` bytes, made of `fill`.
  static std::string sized(unsigned packed, char fill) { return std::string(packed - kPackedOverhead, fill); }

  // The texts of the records written to the test's file so far.
  std::vector<std::string> written() {
    // The records may still sit in the stream's buffer, and the test reads the file by its path,
    // so they are flushed first. The result holds the whole file, not just what is new since the
    // last call.
    xlog_output_flush("test");
    std::vector<std::string> texts;
    for (const auto& record : xlogtest::records(xlogtest::readFile(path_))) {
      texts.push_back(record.text);
    }
    return texts;
  }

  xlogtest::TemporaryHome home_;
  std::string path_;
};

TEST_F(XLogRing, TextThatDoesNotFitTheRestStartsAtOffsetZero) {
  LogBuffer ring(10, 1000);
  // 593 characters plus 7 bytes of overhead take bytes 0 to 600. Writing the record out frees
  // them, but the next text still starts at 600.
  ASSERT_TRUE(store(ring, sized(600, 'a')));
  ASSERT_TRUE(ring.output());
  ASSERT_TRUE(store(ring, sized(300, 'b')));  // 600..900
  ASSERT_TRUE(store(ring, sized(150, 'c')));  // 100 bytes left: skipped, then 0..150
  // The 100 bytes skipped at the end count as used along with the texts, 550 in all.
  EXPECT_EQ(ring.textUsed(), 300u + 100u + 150u);
  EXPECT_EQ(ring.recordsUsed(), 2u);
  ASSERT_TRUE(ring.output());
  ASSERT_TRUE(ring.output());
  EXPECT_FALSE(ring.output());
  EXPECT_EQ(ring.textUsed(), 0u);
  auto texts = written();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "f " + sized(300, 'b'));
  EXPECT_EQ(texts[2], "f " + sized(150, 'c'));
}

TEST_F(XLogRing, TextThatFitsExactlyUsesTheRingToItsEnd) {
  LogBuffer ring(10, 1000);
  ASSERT_TRUE(store(ring, sized(600, 'a')));
  ASSERT_TRUE(ring.output());
  ASSERT_TRUE(store(ring, sized(400, 'b')));  // 600..1000, next text at 0
  // 600 + 400 is exactly the ring's size, so the text stays in one piece and nothing is skipped.
  EXPECT_EQ(ring.textUsed(), 400u);
  ASSERT_TRUE(store(ring, sized(50, 'c')));
  EXPECT_EQ(ring.textUsed(), 450u);  // no bytes skipped
  while (ring.output()) {
  }
  auto texts = written();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], "f " + sized(50, 'c'));
}

TEST_F(XLogRing, RefusesWhenTwoRecordsOrAHundredBytesWouldRemain) {
  {
    LogBuffer ring(5, 100000);
    EXPECT_TRUE(store(ring, "1"));
    EXPECT_TRUE(store(ring, "2"));
    EXPECT_TRUE(store(ring, "3"));
    // Three of five records are taken; a fourth would use one of the last two, which is refused.
    EXPECT_FALSE(store(ring, "4"));  // two records free
  }
  {
    LogBuffer ring(100, 1000);
    EXPECT_FALSE(store(ring, sized(900, 'x')));  // 100 bytes would stay free
    // 1000 - 899 leaves 101 bytes free, one more than the refused 900 would have left.
    EXPECT_TRUE(store(ring, sized(899, 'x')));
  }
  {
    LogBuffer ring(100, 1000);
    // Refusals are counted in LogBuffer::g(), across rings: the two before the 899-byte message
    // were reported with it, so this one alone is left for the check below.
    EXPECT_FALSE(store(ring, sized(5000, 'x')));  // larger than the ring
  }
  // The earlier refusals were reported when the 899-byte message was stored.
  EXPECT_EQ(LogBuffer::g().overruns.load(), 1u);
}

TEST_F(XLogRing, LossIsReportedOnceAheadOfTheNextStoredMessage) {
  LogBuffer ring(5, 100000);
  EXPECT_TRUE(store(ring, "1"));
  EXPECT_TRUE(store(ring, "2"));
  EXPECT_TRUE(store(ring, "3"));
  EXPECT_FALSE(store(ring, "4"));
  EXPECT_FALSE(store(ring, "5"));
  // Writing "1" out leaves three records free, so "6" is accepted and brings the report for "4"
  // and "5".
  EXPECT_TRUE(ring.output());
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(store(ring, "6"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR - LogBuffer::report_overruns xLog overrun detected by reader, lost 2 messages around this time\n");
  EXPECT_EQ(LogBuffer::g().overruns.load(), 0u);
}

TEST_F(XLogRing, FullRecordsGrowThreefoldAndTextTwofold) {
  auto& globals = LogBuffer::g();
  auto small = std::make_shared<LogBuffer>(10, 100000);
  std::shared_ptr<LogBuffer> none;
  // The swap works only while there is no current ring, so it also checks that the state was put
  // back before the test.
  ASSERT_TRUE(globals.compareAndSwapCurrent(none, small));
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(store(*small, "m"));
  }
  EXPECT_EQ(LogBuffer::enlarge_buffer_if_necessary(true), small) << "70% full stays";
  ASSERT_TRUE(store(*small, "m"));
  ::testing::internal::CaptureStdout();
  auto grown = LogBuffer::enlarge_buffer_if_necessary(true);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(grown, small);
  EXPECT_EQ(grown->records(), 30u);
  EXPECT_EQ(grown->bytes(), 200000u);
  EXPECT_EQ(globals.loadCurrent(), grown);
  ASSERT_EQ(globals.retired.size(), 1u);
  EXPECT_EQ(globals.retired.front(), small);
  // Each message is 1 character plus 7 bytes of overhead, so the line ends in 8/64.
  EXPECT_EQ(out, "INFO - LogBuffer::enlarge_buffer_if_necessary xLog enlarged buffer from 10/100000 to 30/200000, "
                 "currently using 8/" + std::to_string(8 * (1 + kPackedOverhead)) + "\n");
}

TEST_F(XLogRing, MemoryModeReplacesAFullRingWithOneOfTheStartSize) {
  auto& globals = LogBuffer::g();
  auto small = std::make_shared<LogBuffer>(10, 1000);
  std::shared_ptr<LogBuffer> none;
  ASSERT_TRUE(globals.compareAndSwapCurrent(none, small));
  // 850 of 1000 bytes are taken but only one record of ten, so the text alone causes the
  // replacement.
  ASSERT_TRUE(store(*small, sized(850, 'x')));  // text 85% full
  auto fresh = LogBuffer::enlarge_buffer_if_necessary(false);
  EXPECT_EQ(fresh->records(), LogBuffer::kStartRecords);
  EXPECT_EQ(fresh->bytes(), LogBuffer::kStartBytes);
}

TEST_F(XLogRing, EachPassWritesOneRecordOfTheOldestRetiredRingAndOneOfTheCurrent) {
  auto& globals = LogBuffer::g();
  auto first = std::make_shared<LogBuffer>(100, 100000);
  auto second = std::make_shared<LogBuffer>(100, 100000);
  auto current = std::make_shared<LogBuffer>(100, 100000);
  std::shared_ptr<LogBuffer> none;
  ASSERT_TRUE(globals.compareAndSwapCurrent(none, current));
  globals.retired = {first, second};
  store(*first, "first 1");
  store(*first, "first 2");
  store(*second, "second 1");
  store(*current, "current 1");
  store(*current, "current 2");
  store(*current, "current 3");

  std::vector<std::vector<std::string>> passes;
  size_t before = 0;
  ::testing::internal::CaptureStdout();
  while (LogBuffer::output_from_oldest_buffer()) {
    auto texts = written();
    // written() returns the whole file, so `before` cuts off what earlier passes wrote.
    passes.emplace_back(texts.begin() + before, texts.end());
    before = texts.size();
  }
  ::testing::internal::GetCapturedStdout();
  const std::vector<std::vector<std::string>> expected = {
      {"f first 1", "f current 1"},
      {"f first 2", "f current 2"},
      {"f second 1"},  // the first ring is empty and deleted; one retired ring is left
      {"f current 3"},
  };
  EXPECT_EQ(passes, expected);
  // The second ring stays in the list although its only record has been written.
  EXPECT_EQ(globals.retired.size(), 1u);
}

TEST_F(XLogRing, DumpWritesEveryRingWithTheDiscardMarkerBeforeTheSecondOldest) {
  auto& globals = LogBuffer::g();
  auto oldest = std::make_shared<LogBuffer>(100, 100000);
  auto second = std::make_shared<LogBuffer>(100, 100000);
  auto third = std::make_shared<LogBuffer>(100, 100000);
  auto current = std::make_shared<LogBuffer>(100, 100000);
  std::shared_ptr<LogBuffer> none;
  ASSERT_TRUE(globals.compareAndSwapCurrent(none, current));
  globals.retired = {oldest, second, third};
  store(*oldest, "oldest");
  store(*second, "second");
  store(*third, "third");
  store(*current, "current");
  globals.discarded = 12;

  LogBuffer::dump();
  LogBuffer::dump();  // nothing is consumed
  xlog_output_flush("test");
  auto all = xlogtest::records(xlogtest::readFile(path_));
  std::vector<std::string> texts;
  for (const auto& record : all) {
    texts.push_back(record.text);
  }
  const std::vector<std::string> once = {"f oldest", "LogBuffer::dump_messages discarded 12 log entries", "f second",
                                         "f third", "f current"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(texts, twice);
  ASSERT_EQ(all.size(), 10u);
  // The tag field is padded to 20 columns; the level 2 checked next is the index of INFO in
  // logLevel.
  EXPECT_EQ(all[1].tagField, "--xlog--            ");
  EXPECT_EQ(all[1].level, "2");

  // Switching to continuous output has to reset the discard count.
  LogBuffer::set_continuous_output(true);
  EXPECT_EQ(globals.discarded.load(), 0u);
}

TEST_F(XLogRing, ConcurrentWritersKeepEachThreadsOrder) {
  // 16000 messages through 64 records and 4096 bytes make the ring wrap many times and let it run
  // full while writers compete.
  LogBuffer ring(64, 4096);
  constexpr int kThreads = 8;
  constexpr int kMessages = 2000;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kMessages; ++i) {
        const std::string message = std::to_string(t) + ":" + std::to_string(i);
        while (!store(ring, message)) {
          std::this_thread::yield();  // full: the reader catches up
        }
      }
      // Counted down after the writer's last store, so 0 means that each message is in the ring or
      // already written.
      --running;
    });
  }
  // Both tests are needed: waiting writers depend on the reader for space, and records can remain
  // after the last writer is done.
  while (running.load() > 0 || ring.recordsUsed() > 0) {
    if (!ring.output()) {
      std::this_thread::yield();
    }
  }
  // Joining before the loop above could hang, since a writer facing a full ring does not end
  // without a reader.
  for (auto& writer : writers) {
    writer.join();
  }
  std::vector<int> next(kThreads, 0);
  int count = 0;
  for (const std::string& text : written()) {
    if (text.rfind("f ", 0) != 0) {
      continue;  // a loss report of the store itself
    }
    // For "f 3:17" stoi stops at the colon and gives thread 3, and the part after it gives index
    // 17.
    const int thread = std::stoi(text.substr(2));
    const int index = std::stoi(text.substr(text.find(':') + 1));
    // A lost, repeated or reordered message breaks its thread's run of indexes here; a missing
    // tail shows in the count below.
    ASSERT_EQ(index, next[thread]) << text;
    ++next[thread];
    ++count;
  }
  EXPECT_EQ(count, kThreads * kMessages);
}

}  // namespace
}  // namespace vurov
