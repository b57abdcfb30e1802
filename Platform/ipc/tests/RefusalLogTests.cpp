// The refusals' log on a fake clock: a flood from one sender costs a line a minute with its
// count; each kind of refusal keeps its own minute; no count is lost.

#include "Platform/ipc/RefusalLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/runloop/ManualRunLoop.h"

namespace ipc::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class RefusalLogTest : public ::testing::Test {
 protected:
  std::unique_ptr<RefusalLog> makeLog() {
    return std::make_unique<RefusalLog>("calls", [this](const std::string& line) { lines.push_back(line); },
                                        [this] { return now; });
  }
  // One refusal of `kind`, its line "line <n>" (n counting the lines made).
  void refuse(RefusalLog& log, const std::string& kind) {
    log.refused(kind, [&] { return "refused " + kind + " #" + std::to_string(++made); });
  }

  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> lines;
  int made = 0;
};

TEST_F(RefusalLogTest, TwentyThousandRefusalsInFiveSecondsAreOneLineAndTheNextMinuteTellsTheirCount) {
  auto log = makeLog();
  for (int i = 0; i < 20000; ++i) {
    refuse(*log, "of setX from :1.7");
    now += 250us;
  }
  EXPECT_THAT(lines, ElementsAre("refused of setX from :1.7 #1"));
  EXPECT_EQ(made, 1);  // the others' lines are never even made

  now += 55s;  // a minute after the first
  refuse(*log, "of setX from :1.7");
  EXPECT_THAT(lines, ElementsAre("refused of setX from :1.7 #1",
                                 "refused of setX from :1.7 #2 (and 19999 more calls in the minute before)"));
  // The new minute's own refusals are told when the log ends.
  refuse(*log, "of setX from :1.7");
  log.reset();
  EXPECT_EQ(lines.back(), "refused 1 more calls of setX from :1.7 in the minute after the first");
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(RefusalLogTest, EachKindHasItsOwnMinuteAndAnotherKindsRefusalTellsTheCountsOfMinutesOver) {
  auto log = makeLog();
  refuse(*log, "from :1.7");
  refuse(*log, "from :1.8");
  refuse(*log, "from :1.7");
  now += 10s;
  refuse(*log, "from :1.8");
  refuse(*log, "from :1.8");
  EXPECT_THAT(lines, ElementsAre("refused from :1.7 #1", "refused from :1.8 #2"));

  now += 60s;  // both minutes are over: the next refusal, of a third kind, tells their counts first
  refuse(*log, "from :1.9");
  EXPECT_THAT(lines, ElementsAre("refused from :1.7 #1", "refused from :1.8 #2",
                                 "refused 1 more calls from :1.7 in the minute after the first",
                                 "refused 2 more calls from :1.8 in the minute after the first",
                                 "refused from :1.9 #3"));
  // A kind refused once has nothing to tell at the end.
  log.reset();
  EXPECT_EQ(lines.size(), 5u);
}

TEST_F(RefusalLogTest, TheMinuteIsCountedFromTheFirstRefusalNotTheLatest) {
  auto log = makeLog();
  const struct {
    std::chrono::seconds after;
    size_t lines;
  } kSteps[] = {{0s, 1}, {30s, 1}, {29s, 1}, {1s, 2}, {59s, 2}, {1s, 3}};
  for (const auto& step : kSteps) {
    now += step.after;
    refuse(*log, "from :1.7");
    EXPECT_EQ(lines.size(), step.lines) << "after " << step.after.count() << " s";
  }
}

TEST_F(RefusalLogTest, ManyKindsAtOnceKeepEveryCountWhenTheTableIsFull) {
  auto log = makeLog();
  for (size_t i = 0; i < RefusalLog::kMaxKinds; ++i) {
    refuse(*log, "from :1." + std::to_string(i));
    refuse(*log, "from :1." + std::to_string(i));
  }
  ASSERT_EQ(lines.size(), RefusalLog::kMaxKinds);
  refuse(*log, "from :2.0");  // no room: the counts held so far are told now
  ASSERT_EQ(lines.size(), 2 * RefusalLog::kMaxKinds + 1);
  EXPECT_EQ(lines[RefusalLog::kMaxKinds], "refused 1 more calls from :1.0 in the minute after the first");
  EXPECT_EQ(lines.back(), "refused from :2.0 #" + std::to_string(RefusalLog::kMaxKinds + 1));
}

// On a run loop the count of a minute's refusals is written when the minute ends, though
// the sender fell quiet and no other refusal came.
TEST_F(RefusalLogTest, OnARunLoopTheCountIsWrittenWhenItsMinuteEnds) {
  runloop::ManualRunLoop loop;
  std::unique_ptr<RefusalLog> log;
  loop.perform([&] {
    log = std::make_unique<RefusalLog>(
        "calls", [this](const std::string& line) { lines.push_back(line); }, [&] { return loop.now(); });
    for (int i = 0; i < 3; ++i) refuse(*log, "of setX from user 1001");
  });
  loop.runUntilIdle();
  EXPECT_THAT(lines, ElementsAre("refused of setX from user 1001 #1"));
  loop.advance(59s);
  EXPECT_EQ(lines.size(), 1u);
  loop.advance(1s);
  EXPECT_THAT(lines, ElementsAre("refused of setX from user 1001 #1",
                                 "refused 2 more calls of setX from user 1001 in the minute after the first"));
  // The next refusal opens a minute of its own, told plainly.
  loop.perform([&] { refuse(*log, "of setX from user 1001"); });
  loop.runUntilIdle();
  EXPECT_EQ(lines.back(), "refused of setX from user 1001 #2");
  loop.perform([&] { log.reset(); });
  loop.runUntilIdle();
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace ipc::testing
