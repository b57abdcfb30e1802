// The one-shot timer on a hand-driven clock: which reason each start's callback receives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "CrossPlatform/ssoutil/src/ManualTimerClock.h"
#include "CrossPlatform/ssoutil/src/timerOneShot.h"
#include "CrossPlatform/ssoutil/tests/ReasonLog.h"

namespace corv::ssoUtil {
namespace {

using testing::ReasonLog;

// A timer waits on the clock its owner hands it: one cannot be made without a clock.
static_assert(!std::is_default_constructible_v<timerOneShot>);
static_assert(std::is_constructible_v<timerOneShot, TimerClock&>);

struct Rig {
  ManualTimerClock clock;
  ReasonLog log;
  std::unique_ptr<timerOneShot> timer = std::make_unique<timerOneShot>(clock);
  std::vector<bool> results;

  timerOneShot::callback named(const std::string& name) {
    return [this, name](const std::string& reason) { log.add(name + ":" + reason); };
  }
  void set(double seconds, const std::string& reason, const std::string& name) {
    results.push_back(timer->set(seconds, reason, named(name)));
  }
  void cancel(const std::string& reason) { results.push_back(timer->cancel(reason)); }
  // Lets the latest start reach its wait, then moves the clock.
  void advance(double seconds, std::size_t waiting = 1) {
    ASSERT_TRUE(clock.waitForWaiters(waiting));
    clock.advance(std::chrono::duration<double>(seconds));
  }
};

struct Case {
  const char* what;
  std::function<void(Rig&)> script;
  std::vector<std::string> log;   // callbacks in order of arrival
  std::vector<bool> results;      // of each set and cancel, in order
};

TEST(OneShotTimer, HandsEachStartsCallbackTheReasonItEnded) {
  const std::vector<Case> cases{
      {"a second set before the time ends the first with its reason",
       [](Rig& r) {
         r.set(60, "a", "cb1");
         r.advance(30);
         r.set(60, "b", "cb2");
         ASSERT_TRUE(r.log.waitFor(1));
         r.advance(59.5);
         EXPECT_EQ(r.log.entries().size(), 1u) << "cb2 fired before its 60 s";
         r.advance(0.5);
         ASSERT_TRUE(r.log.waitFor(2));
       },
       {"cb1:b", "cb2:"},
       {false, true}},
      {"cancel ends a pending timer once",
       [](Rig& r) {
         r.set(60, "a", "cb1");
         r.cancel("flush");
         ASSERT_TRUE(r.log.waitFor(1));
         r.cancel("again");
       },
       {"cb1:flush"},
       {false, true, false}},
      {"cancel after the time ran out finds nothing pending",
       [](Rig& r) {
         r.set(5, "a", "cb1");
         r.advance(5);
         ASSERT_TRUE(r.log.waitFor(1));
         r.cancel("late");
       },
       {"cb1:"},
       {false, false}},
      {"a duration of zero or less expires at once",
       [](Rig& r) {
         r.set(0, "a", "zero");
         ASSERT_TRUE(r.log.waitFor(1));
         r.set(-3, "b", "negative");
         ASSERT_TRUE(r.log.waitFor(2));
       },
       {"zero:", "negative:"},
       {false, false}},
      {"destruction ends a pending timer and waits for its callback",
       [](Rig& r) {
         r.set(60, "a", "cb1");
         r.timer.reset();
       },
       {"cb1:destruction"},
       {false}},
      {"a cancel without any start does nothing",
       [](Rig& r) { r.cancel("nothing"); },
       {},
       {false}},
      {"a timer is usable again after an expiry",
       [](Rig& r) {
         r.set(1, "a", "cb1");
         r.advance(1);
         ASSERT_TRUE(r.log.waitFor(1));
         r.set(1, "b", "cb2");
         r.advance(1);
         ASSERT_TRUE(r.log.waitFor(2));
       },
       {"cb1:", "cb2:"},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    c.script(rig);
    rig.timer.reset();
    EXPECT_EQ(rig.log.entries(), c.log);
    EXPECT_EQ(rig.results, c.results);
  }
}

TEST(OneShotTimer, CallbackRestartsItsOwnTimerWithoutWaitingForItself) {
  ManualTimerClock clock;
  ReasonLog log;
  std::optional<bool> restarted;
  {
    timerOneShot timer(clock);
    timer.set(10, "", [&](const std::string& reason) {
      log.add("first:" + reason);
      restarted = timer.set(10, "", [&](const std::string& again) { log.add("second:" + again); });
    });
    ASSERT_TRUE(clock.waitForWaiters(1));
    clock.advance(std::chrono::seconds(10));
    ASSERT_TRUE(log.waitFor(1));
    ASSERT_TRUE(clock.waitForWaiters(1));
    clock.advance(std::chrono::seconds(10));
    ASSERT_TRUE(log.waitFor(2));
  }
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"first:", "second:"}));
  ASSERT_TRUE(restarted.has_value());
  EXPECT_FALSE(*restarted);
}

TEST(OneShotTimer, StartDuringDestructionCallsBackWithZombie) {
  ManualTimerClock clock;
  ReasonLog log;
  {
    auto timer = std::make_unique<timerOneShot>(clock);
    timerOneShot* self = timer.get();
    timer->set(60, "", [&log, self](const std::string& reason) {
      log.add("pending:" + reason);
      self->set(60, "", [&log](const std::string& again) { log.add("restart:" + again); });
    });
    timer.reset();
  }
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"pending:destruction", "restart:zombie"}));
}

}  // namespace
}  // namespace corv::ssoUtil
