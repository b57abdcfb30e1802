// The limit on lines others can cause, on a fake clock: a line per source and interval,
// the count of those held back on the next one, sources apart, and a bound on the sources
// followed however many come.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/log/LogRateLimiter.h"

namespace platform_log {
namespace {

using namespace std::chrono_literals;

class FakeClock {
 public:
  LogRateLimiter::Clock clock() {
    return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now_.load())); };
  }
  void advance(std::chrono::nanoseconds by) { now_ += by.count(); }

 private:
  std::atomic<std::int64_t> now_{std::chrono::nanoseconds(1h).count()};
};

TEST(LogRateLimiter, OneLineASourceAndIntervalWithTheCountHeldBack) {
  // Each step: time passed before it, the source, what admit answers.
  const struct Step {
    std::chrono::milliseconds after;
    const char* source;
    std::optional<std::uint64_t> admitted;
  } steps[] = {
      {0ms, "uid 1000", 0},
      {0ms, "uid 1000", std::nullopt},
      {59'999ms, "uid 1000", std::nullopt},
      {0ms, "uid 65534", 0},  // another source has its own interval
      {1ms, "uid 1000", 2},   // the interval is over: two were held back
      {1ms, "uid 1000", std::nullopt},
      {59'999ms, "uid 65534", 0},  // nothing was held back for this one
      {0ms, "uid 1000", 1},
      {120s, "uid 1000", 0},
  };
  FakeClock time;
  LogRateLimiter limiter(60s, time.clock());
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    time.advance(step.after);
    EXPECT_EQ(limiter.admit(step.source), step.admitted);
  }
}

TEST(LogRateLimiter, ManySourcesCostAtMostOneLineEachFollowedAndOneForTheRest) {
  FakeClock time;
  LogRateLimiter limiter(60s, time.clock());
  constexpr int kSources = 20'000;
  int written = 0;
  for (int round = 0; round < 3; ++round)
    for (int source = 0; source < kSources; ++source)
      if (limiter.admit("connection " + std::to_string(source))) ++written;
  EXPECT_EQ(written, static_cast<int>(LogRateLimiter::kMaxSources) + 1);

  // Once they have been quiet for an interval, the sources followed make room for new ones.
  time.advance(60s);
  EXPECT_EQ(limiter.admit("newcomer a"), std::optional<std::uint64_t>(0));
  EXPECT_EQ(limiter.admit("newcomer a"), std::nullopt);
  EXPECT_EQ(limiter.admit("newcomer b"), std::optional<std::uint64_t>(0));
}

TEST(LogRateLimiter, TheNoteTellsTheCountOnlyWhenLinesWereHeldBack) {
  EXPECT_EQ(LogRateLimiter::heldBackNote(0), "");
  EXPECT_EQ(LogRateLimiter::heldBackNote(1), " (1 more like it held back)");
  EXPECT_EQ(LogRateLimiter::heldBackNote(88000), " (88000 more like it held back)");
}

TEST(LogRateLimiter, ThreadsOfOneSourceShareItsLimitAndCount) {
  FakeClock time;
  LogRateLimiter limiter(60s, time.clock());
  constexpr int kThreads = 4, kLines = 1000;
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kLines; ++i)
        if (limiter.admit("uid 65534")) ++admitted;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(admitted.load(), 1);
  time.advance(60s);
  EXPECT_EQ(limiter.admit("uid 65534"), std::optional<std::uint64_t>(kThreads * kLines - 1));
}

// With a scheduler, the last line held back in an interval is written when the interval
// ends, with the count of those held before it, and starts the source's next interval; a
// line of the source that comes after the interval first takes the count instead.
TEST(LogRateLimiter, TheLastLineHeldBackIsWrittenWhenItsIntervalEnds) {
  FakeClock time;
  struct Task {
    std::chrono::steady_clock::duration delay;
    std::function<void()> run;
  };
  std::vector<Task> tasks;
  LogRateLimiter limiter(60s, time.clock(), [&](std::chrono::steady_clock::duration delay, std::function<void()> run) {
    tasks.push_back({delay, std::move(run)});
  });
  std::vector<std::string> written;
  const auto line = [&](const std::string& text) {
    return [&written, text] {
      return LogRateLimiter::HeldLine([&written, text](const std::string& note) { written.push_back(text + note); });
    };
  };
  EXPECT_EQ(limiter.admit("mouse", line("connected")), 0u);
  time.advance(10s);
  EXPECT_EQ(limiter.admit("mouse", line("disconnected")), std::nullopt);
  time.advance(5s);
  EXPECT_EQ(limiter.admit("mouse", line("connected")), std::nullopt);
  ASSERT_EQ(tasks.size(), 1u);  // one task for the interval, however many are held
  EXPECT_EQ(tasks[0].delay, 50s);
  time.advance(45s);
  tasks[0].run();
  EXPECT_EQ(written, std::vector<std::string>{"connected (1 more like it held back)"});
  // The written line opened the source's next interval.
  EXPECT_EQ(limiter.admit("mouse", line("disconnected")), std::nullopt);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[1].delay, 60s);
  // A line after that interval comes first: it carries the count, and the task finds
  // nothing left to write.
  time.advance(60s);
  EXPECT_EQ(limiter.admit("mouse", line("connected")), 1u);
  tasks[1].run();
  EXPECT_EQ(written.size(), 1u);
}


// The lines of one group (one device's kinds of line) on a fake clock whose scheduled tasks
// run when their time comes, in that order.
class GroupedLines : public ::testing::Test {
 protected:
  struct Task {
    std::chrono::steady_clock::time_point due;
    std::function<void()> run;
  };
  // A line of `kind` ("connected", "disconnected": each its own source) of the mouse's group;
  // true when written now.
  bool line(const std::string& kind) {
    const auto admitted = limiter.admit(
        "mouse " + kind,
        [this, kind] {
          return LogRateLimiter::HeldLine([this, kind](const std::string& note) { write(kind + note); });
        },
        "mouse");
    if (admitted) write(kind + LogRateLimiter::heldBackNote(*admitted));
    return admitted.has_value();
  }
  void write(const std::string& text) { written.push_back(text); }
  // Moves the clock by `by`, running the tasks that come due on the way, earliest first.
  void advance(std::chrono::seconds by) {
    const auto until = now() + by;
    for (;;) {
      auto next = std::min_element(tasks.begin(), tasks.end(), [](auto& a, auto& b) { return a.due < b.due; });
      if (next == tasks.end() || next->due > until) break;
      fakeTime.advance(next->due - now());
      auto run = std::move(next->run);
      tasks.erase(next);
      run();
    }
    fakeTime.advance(until - now());
  }
  std::chrono::steady_clock::time_point now() { return readClock(); }

  FakeClock fakeTime;
  LogRateLimiter::Clock readClock = fakeTime.clock();
  std::vector<Task> tasks;
  LogRateLimiter limiter{60s, readClock, [this](std::chrono::steady_clock::duration delay, std::function<void()> run) {
                           tasks.push_back({now() + delay, std::move(run)});
                         }};
  std::vector<std::string> written;
};

// A link that flaps: each kind's held line would be written as its own minute ends, the
// minute of "connected" first; they come out in the order of the events instead, the
// device's latest state last.
TEST_F(GroupedLines, HeldLinesComeOutInTheOrderOfTheirEventsTheLatestLast) {
  const struct Case {
    const char* name;
    std::vector<const char*> flaps;  // after the first of each kind, a second apart
    std::vector<std::string> written;
  } cases[] = {
      {"ends connected",
       {"disconnected", "connected", "disconnected", "connected"},
       {"connected", "disconnected", "disconnected (1 more like it held back)",
        "connected (1 more like it held back)"}},
      {"ends disconnected",
       {"connected", "disconnected", "connected", "disconnected"},
       {"connected", "disconnected", "connected (1 more like it held back)",
        "disconnected (1 more like it held back)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    written.clear();
    advance(1h);  // every kind's minute over: each writes its next line at once
    ASSERT_TRUE(line("connected"));
    advance(1s);
    ASSERT_TRUE(line("disconnected"));
    for (const char* kind : c.flaps) {
      advance(1s);
      EXPECT_FALSE(line(kind));
    }
    advance(2min);
    EXPECT_EQ(written, c.written);
  }
}

// A line written at once while its group holds an earlier line back: that one comes first,
// and nothing of the group is written after the latest.
TEST_F(GroupedLines, ALineWrittenAtOnceComesAfterTheLinesItsGroupHeldBefore) {
  ASSERT_TRUE(line("connected"));
  advance(30s);
  ASSERT_TRUE(line("disconnected"));
  advance(1s);
  EXPECT_FALSE(line("disconnected"));  // its minute ends 29 s after the next "connected"
  advance(30s);
  EXPECT_TRUE(line("connected"));
  EXPECT_EQ(written, (std::vector<std::string>{"connected", "disconnected", "disconnected", "connected"}));
  advance(2min);
  EXPECT_EQ(written.size(), 4u);
}

}  // namespace
}  // namespace platform_log
