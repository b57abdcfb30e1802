// A device's setup passes on the main loop: a pass that waits for the device library gives
// the loop back and is resumed by the library's answer; passes of one device run one at a
// time; connection passes coalesce and a lost configuration stays owed; a cancellation
// fails the running pass's waits, ends it before returning and drops what waits; a
// connection pass the device did not take a request of runs again later, as a full setup.

#include "Mac/Daemon/devices/DeviceSetupPasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "Platform/runloop/LibraryDispatch.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/OtherMainLoops.h"

namespace {

// Retries of a connection pass wait their standard delays, as in use.
constexpr std::uint32_t kWholeDelays = 100;

// The loop the test hands the passes, and the device library's answers the passes wait for.
class DeviceSetupPassesTest : public ::testing::Test {
 protected:
  // A request to the device: its answer comes when the test gives it.
  vurov::future<int> request() {
    answers.push_back(std::make_unique<vurov::promise<int>>());
    return answers.back()->get_future();
  }
  // The library answers the oldest open request, on its own thread in life (here inline).
  void answer(int value) {
    ASSERT_LT(answered, answers.size());
    answers[answered++]->set_value(value);
  }
  // The library gives the oldest open request up with `code` (after its own tries).
  void fail(vurov::ErrorCode code) {
    ASSERT_LT(answered, answers.size());
    answers[answered++]->set_exception(std::make_exception_ptr(vurov::VurovException(code)));
  }
  // One step of the pass: waits for a request as the library's blocking forms do.
  void step(const std::string& name) {
    const int value = vurov::get_and_catch(request());
    const vurov::ErrorCode code = vurov::errcode;
    log.push_back(name + (code == vurov::ErrorCode::Success ? " " + std::to_string(value)
                                                            : std::string(" ") + vurov::error_code_name(code)));
  }

  // A connection pass that notes whether it may keep the device's settings and makes one request.
  DeviceSetupPasses::ConnectionPass recordingConnection(std::vector<bool>& retained) {
    return [this, &retained](bool settingsRetained) {
      retained.push_back(settingsRetained);
      step("connection");
    };
  }

  runloop::ManualRunLoop loop;
  std::vector<std::unique_ptr<vurov::promise<int>>> answers;
  size_t answered = 0;
  std::vector<std::string> log;
  DeviceSetupPasses passes{"test device", loop};
};

TEST_F(DeviceSetupPassesTest, APassWaitingForTheLibraryGivesTheLoopBackAndGoesOnWithItsAnswer) {
  passes.requestPass([&] {
    step("first");
    step("second");
  });
  EXPECT_TRUE(passes.running());
  EXPECT_FALSE(passes.runningHere());
  // The loop serves other work while the pass waits.
  loop.perform([&] { log.push_back("bus call"); });
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"bus call"}));
  answer(1);
  loop.runUntilIdle();
  answer(2);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"bus call", "first 1", "second 2"}));
  EXPECT_FALSE(passes.running());
}

TEST_F(DeviceSetupPassesTest, PassesOfOneDeviceRunOneAtATimeInTheOrderAsked) {
  passes.requestPass([&] {
    EXPECT_TRUE(passes.runningHere());
    step("a");
  });
  passes.requestPass([&] { step("b"); });
  loop.runUntilIdle();
  EXPECT_EQ(answers.size(), 1u) << "the second pass started while the first waited";
  answer(1);
  loop.runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  answer(2);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 2"}));
}

TEST_F(DeviceSetupPassesTest, ConnectionsWhileAPassRunsCoalesceIntoOneWithTheSettingsLossOfAny) {
  std::vector<bool> retained;
  auto connection = recordingConnection(retained);
  passes.requestConnectionPass(true, connection, kWholeDelays);
  for (bool settingsRetained : {true, false, true})
    passes.requestConnectionPass(settingsRetained, connection, kWholeDelays);
  answer(1);
  loop.runUntilIdle();
  answer(2);
  loop.runUntilIdle();
  EXPECT_EQ(retained, (std::vector<bool>{true, false}));
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_FALSE(passes.running());
}

TEST_F(DeviceSetupPassesTest, ACancelFailsTheRunningPassAtOnceEndsItAndDropsTheWaitingOnes) {
  bool cancelledInside = false;
  passes.requestPass([&] {
    step("running");
    step("after the cancel");
    cancelledInside = DeviceSetupPasses::currentPassCancelled();
  });
  passes.requestPass([&] { step("waiting"); });
  passes.cancel();
  EXPECT_FALSE(passes.running());
  EXPECT_TRUE(cancelledInside);
  EXPECT_EQ(log, (std::vector<std::string>{"running RequestCancelled", "after the cancel RequestCancelled"}));
  // The library's late answer resumes nothing.
  answer(1);
  loop.runUntilIdle();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(answers.size(), 2u);
}

// Passes of one queue about several subjects (the devices being read as they arrive): a
// cancellation for one subject ends its running pass and drops its waiting ones; the
// others keep their places and run.
TEST_F(DeviceSetupPassesTest, ACancelForOneSubjectLeavesTheOtherSubjectsPasses) {
  int first = 0, second = 0, third = 0;
  passes.requestPass([&] { step("first running"); }, &first);
  passes.requestPass([&] { step("second waiting"); }, &second);
  passes.requestPass([&] { step("first waiting"); }, &first);
  passes.requestPass([&] { step("third waiting"); }, &third);
  passes.cancelPassesFor(&third);
  EXPECT_TRUE(passes.running());
  EXPECT_TRUE(log.empty());
  passes.cancelPassesFor(&first);
  EXPECT_EQ(log, (std::vector<std::string>{"first running RequestCancelled"}));
  loop.runUntilIdle();
  ASSERT_EQ(answers.size(), 2u) << "a cancelled subject's waiting pass ran, or the other's did not";
  answer(1);  // the cancelled one's late answer
  answer(2);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"first running RequestCancelled", "second waiting 2"}));
  EXPECT_FALSE(passes.pending());
}

// A pass asked for inside another device's pass starts from the loop once that pass gave
// it back, never on that pass's stack.
TEST_F(DeviceSetupPassesTest, APassAskedForInsideAnotherDevicesPassStartsFromTheLoop) {
  DeviceSetupPasses other{"other device", loop};
  other.requestPass([&] {
    passes.requestPass([&] {
      log.push_back("inner starts");
      EXPECT_FALSE(other.runningHere());
      step("inner");
    });
    log.push_back("outer goes on");
    step("outer");
  });
  EXPECT_TRUE(passes.pending());
  loop.runUntilIdle();
  answer(1);
  answer(2);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"outer goes on", "inner starts", "outer 1", "inner 2"}));
  EXPECT_FALSE(passes.pending());
  EXPECT_FALSE(other.pending());
}

// A pass asked for inside the bus library's dispatch of a message (a method call of the
// settings window) starts from the loop after the dispatch, not under the library's locks.
TEST_F(DeviceSetupPassesTest, APassAskedForInsideALibrarysDispatchStartsFromTheLoop) {
  {
    runloop::LibraryDispatch dispatch;
    passes.requestPass([&] {
      log.push_back(runloop::LibraryDispatch::inside() ? "starts inside the dispatch" : "starts after the dispatch");
      step("pass");
    });
    log.push_back("call answered");
    EXPECT_TRUE(passes.pending());
  }
  loop.runUntilIdle();
  answer(1);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"call answered", "starts after the dispatch", "pass 1"}));
  EXPECT_FALSE(passes.pending());
}

TEST_F(DeviceSetupPassesTest, AConnectionThatLostTheSettingsStaysOwedUntilAConnectionPassEnded) {
  std::vector<bool> retained;
  auto connection = recordingConnection(retained);
  passes.requestConnectionPass(false, connection, kWholeDelays);
  passes.cancel();  // the device went away before its full setup ended
  passes.requestConnectionPass(true, connection, kWholeDelays);
  answer(1);
  answer(2);
  loop.runUntilIdle();
  passes.requestConnectionPass(true, connection, kWholeDelays);
  answer(3);
  loop.runUntilIdle();
  EXPECT_EQ(retained, (std::vector<bool>{false, false, true}));
}

TEST_F(DeviceSetupPassesTest, AConnectionPassTheDeviceWasBusyInRunsAgainAsAFullSetupUntilItIsAnswered) {
  using namespace std::chrono_literals;
  std::vector<bool> retained;
  passes.requestConnectionPass(true, recordingConnection(retained), kWholeDelays);
  // Busy, then busy again: the next setups come after 1 s, then after 2 s more.
  fail(vurov::ErrorCode::Vxr20Busy);
  loop.runUntilIdle();
  EXPECT_EQ(answers.size(), 1u);
  loop.advance(999ms);
  EXPECT_EQ(answers.size(), 1u);
  loop.advance(1ms);
  ASSERT_EQ(answers.size(), 2u);
  fail(vurov::ErrorCode::NoResponse);  // the library's end of a series of Busy answers
  loop.advance(1999ms);
  EXPECT_EQ(answers.size(), 2u);
  loop.advance(1ms);
  ASSERT_EQ(answers.size(), 3u);
  answer(1);
  loop.advance(60s);
  EXPECT_EQ(retained, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(answers.size(), 3u) << "an answered setup is not repeated";
  // A refusal is the device's own answer: not repeated either.
  passes.requestConnectionPass(true, recordingConnection(retained), kWholeDelays);
  fail(vurov::ErrorCode::Vxr20InvalidArgument);
  loop.advance(60s);
  EXPECT_EQ(answers.size(), 4u);
}

// The share of the library's retry delays a connection pass is requested with shortens its
// retries alike: a quarter of 1 s, then of 2 s, and the retries it requests keep it.
TEST_F(DeviceSetupPassesTest, TheRetriesOfAConnectionPassWaitTheShareItWasRequestedWith) {
  using namespace std::chrono_literals;
  std::vector<bool> retained;
  passes.requestConnectionPass(true, recordingConnection(retained), 25);
  fail(vurov::ErrorCode::Vxr20Busy);
  loop.runUntilIdle();
  loop.advance(249ms);
  EXPECT_EQ(answers.size(), 1u);
  loop.advance(1ms);
  ASSERT_EQ(answers.size(), 2u);
  fail(vurov::ErrorCode::Vxr20Busy);
  loop.advance(499ms);
  EXPECT_EQ(answers.size(), 2u);
  loop.advance(1ms);
  ASSERT_EQ(answers.size(), 3u);
  answer(1);
  loop.advance(60s);
  EXPECT_EQ(retained, (std::vector<bool>{true, false, false}));
}

TEST_F(DeviceSetupPassesTest, ADisconnectionOrANewConnectionTakesThePlaceOfTheBusyRetry) {
  using namespace std::chrono_literals;
  std::vector<bool> retained;
  auto connection = recordingConnection(retained);
  passes.requestConnectionPass(true, connection, kWholeDelays);
  fail(vurov::ErrorCode::Vxr20Busy);
  loop.runUntilIdle();
  passes.cancel();  // the device went away
  loop.advance(60s);
  EXPECT_EQ(answers.size(), 1u);
  // Back, its setup still owed and busy again; a connection before the retry's time
  // takes its place: full setups both, and no retry after the answered one.
  passes.requestConnectionPass(true, connection, kWholeDelays);
  fail(vurov::ErrorCode::Vxr20Busy);
  loop.advance(500ms);
  passes.requestConnectionPass(true, connection, kWholeDelays);
  answer(2);
  loop.advance(60s);
  EXPECT_EQ(retained, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(answers.size(), 3u);
}

// The passes run on the loop they were handed, whatever loop the process calls its main
// one: the answer a pass waits for resumes it there, the next pass starts there, and a
// retry waits there; the other loop is never asked.
TEST_F(DeviceSetupPassesTest, PassesRunOnTheLoopTheyWereHandedNotOnTheProcesssMainLoop) {
  corv::testing::withEachOtherMainLoop([&](runloop::ManualRunLoop& elsewhere) {
    log.clear();
    std::vector<bool> retained;
    passes.requestConnectionPass(true, recordingConnection(retained), kWholeDelays);
    passes.requestPass([&] { step("second"); });
    EXPECT_TRUE(passes.running());  // waiting for its answer, the loop given back
    answer(1);
    EXPECT_EQ(elsewhere.runUntilIdle(), 0u);
    EXPECT_TRUE(log.empty());
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"connection 1"}));
    // The second pass started from the handed loop and waits; busy, the connection pass's
    // retry is a timer of the handed loop.
    answer(2);
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"connection 1", "second 2"}));
    EXPECT_FALSE(passes.pending());
    passes.requestConnectionPass(true, recordingConnection(retained), kWholeDelays);
    fail(vurov::ErrorCode::Vxr20Busy);
    loop.runUntilIdle();
    // Beside the retry the handed loop may hold the timer that writes a device line held
    // back this minute; the other loop holds none.
    EXPECT_EQ(elsewhere.activeTimers(), 0u);
    EXPECT_GE(loop.activeTimers(), 1u);
    passes.cancel();
  });
}

}  // namespace
