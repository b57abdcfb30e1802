// Work posted to the main thread for a target runs only while that very target lives.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "CrossPlatform/travex/src/JobTargetManager.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvane::travex {
namespace {

using testing::TraceRecorder;

struct Target : JobTarget<Target> {
  int runs = 0;
};

class JobTargets : public ::testing::Test {
 protected:
  void SetUp() override { runloop::RunLoop::setMain(&loop); }
  void TearDown() override { runloop::RunLoop::setMain(nullptr); }

  runloop::FakeClock clock;
  runloop::ManualRunLoop loop{clock};
  TraceRecorder trace;
};

TEST_F(JobTargets, RegisteringTwiceKeepsOneEntryAndOneSerial) {
  auto& manager = JobTargetManager<Target>::sharedInstance();
  Target target;
  EXPECT_EQ(manager.RegisterTarget(&target), target.JobTargetSerial());
  manager.UnregisterTarget(&target);
  EXPECT_FALSE(manager.IsRegistered(&target, target.JobTargetSerial()));
  manager.UnregisterTarget(&target);  // not registered: nothing happens
}

TEST_F(JobTargets, JobForADestroyedTargetIsDroppedWithOneLine) {
  auto target = std::make_unique<Target>();
  std::thread network([&] { target->PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Gone"); });
  network.join();
  target.reset();
  loop.runUntilIdle();
  EXPECT_EQ(trace.count("[Travex] Attempting to execute job Test::Gone on main thread but target object is gone!",
                        kTraceError),
            1);
  EXPECT_EQ(trace.count("executing job"), 0);
}

TEST_F(JobTargets, ObjectBuiltAtAFreedAddressNeverGetsTheOldJob) {
  alignas(Target) unsigned char storage[sizeof(Target)];
  auto* first = new (storage) Target();
  std::uint64_t firstSerial = first->JobTargetSerial();
  std::thread network([&] { first->PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Old"); });
  network.join();
  first->~Target();
  auto* second = new (storage) Target();
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_NE(second->JobTargetSerial(), firstSerial);
  loop.runUntilIdle();
  EXPECT_EQ(second->runs, 0);
  EXPECT_EQ(trace.count("target object is gone!"), 1);
  second->~Target();
}

TEST_F(JobTargets, PostFromTheMainThreadRunsAtOnceFromAnotherLater) {
  Target target;
  bool ranInline = false;
  loop.perform([&] {
    target.PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Inline");
    ranInline = target.runs == 1;
  });
  loop.runUntilIdle();
  EXPECT_TRUE(ranInline);
  std::thread network([&] { target.PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Later"); });
  network.join();
  EXPECT_EQ(target.runs, 1);
  loop.runUntilIdle();
  EXPECT_EQ(target.runs, 2);
  EXPECT_EQ(trace.count("[Travex] executing job: Test::Later", kTraceDebug), 1);
}

}  // namespace
}  // namespace corvane::travex
