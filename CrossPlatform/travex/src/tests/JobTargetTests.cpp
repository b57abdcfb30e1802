// Work posted to the main thread for a target runs only while that very target lives.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "CrossPlatform/travex/src/JobTarget.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvane::travex {
namespace {

using testing::TraceRecorder;

struct Target : JobTarget<Target> {
  Target(runloop::RunLoop& mainLoop, ::corvane::IoC::Context& context) : JobTarget<Target>(mainLoop, context) {}
  int runs = 0;
};

class JobTargets : public ::testing::Test {
 protected:
  runloop::FakeClock clock;
  runloop::ManualRunLoop loop{clock};
  ::corvane::IoC::Context context;
  TraceRecorder trace;
};

TEST_F(JobTargets, AHandleReachesItsTargetAndDropsJobsOnceTheTargetIsGone) {
  auto target = std::make_unique<Target>(loop, context);
  const JobTargetHandle<Target> handle = target->JobHandle();
  std::thread([&] { handle.PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Alive"); }).join();
  loop.runUntilIdle();
  EXPECT_EQ(target->runs, 1);
  target.reset();
  std::thread([&] { handle.PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Outlived"); }).join();
  loop.runUntilIdle();
  EXPECT_EQ(trace.count("[Travex] executing job: Test::Alive", kTraceDebug), 1);
  EXPECT_EQ(trace.count("[Travex] Attempting to execute job Test::Outlived on main thread but target object is gone!",
                        kTraceError),
            1);
}

// A job posted through a handle runs on the loop its target was made with, not another.
TEST_F(JobTargets, AJobRunsOnTheLoopItsTargetWasMadeWith) {
  runloop::ManualRunLoop other{clock};
  auto target = std::make_unique<Target>(loop, context);
  const JobTargetHandle<Target> handle = target->JobHandle();
  other.perform([&] { handle.PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Elsewhere"); });
  other.runUntilIdle();
  EXPECT_EQ(target->runs, 0) << "ran on the poster's loop";
  loop.runUntilIdle();
  EXPECT_EQ(target->runs, 1);
}

TEST_F(JobTargets, AJobRunsInTheContextItsTargetWasMadeWith) {
  ::corvane::IoC::Context other;
  auto target = std::make_unique<Target>(loop, other);
  ::corvane::IoC::Context* ranIn = nullptr;
  std::thread([&] {
    target->PostJobOnMainThread([&](Target*) { ranIn = &::corvane::IoC::CurrentContext(); }, "Test::Context");
  }).join();
  loop.runUntilIdle();
  EXPECT_EQ(ranIn, &other);
}

TEST_F(JobTargets, JobForADestroyedTargetIsDroppedWithOneLine) {
  auto target = std::make_unique<Target>(loop, context);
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
  auto* first = new (storage) Target(loop, context);
  std::thread network([&] { first->PostJobOnMainThread([](Target* t) { ++t->runs; }, "Test::Old"); });
  network.join();
  first->~Target();
  auto* second = new (storage) Target(loop, context);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  loop.runUntilIdle();
  EXPECT_EQ(second->runs, 0);
  EXPECT_EQ(trace.count("target object is gone!"), 1);
  second->~Target();
}

TEST_F(JobTargets, PostFromTheMainThreadRunsAtOnceFromAnotherLater) {
  Target target(loop, context);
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
