/*
 * Puts AsioRunLoop through the shared contract suite, then through cases of its own: sources that
 * outlive their loop, the mode in which an empty loop keeps waiting, and a cancel that races a
 * running timer. The last tests cover the static main and current loop of RunLoop.
 */
#include "Platform/runloop/AsioRunLoop.h"

#include <gtest/gtest.h>

#include "Platform/runloop/tests/LoopContractTests.h"

namespace runloop::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Asio, LoopContract, AsioRunLoop);

TEST(AsioRunLoop, DestroyingTheLoopLeavesWatchedDescriptorsOpen) {
  Pipe pipe;
  SourceRef source;
  {
    AsioRunLoop loop;
    source = loop.addFd(pipe.reader(), kReadable, [](unsigned) {});
    loop.addTimer(1h, [] {});
  }
  EXPECT_FALSE(source->active());
  source->cancel();  // after the loop is gone: a no-op, not a crash
  pipe.write("z");
  EXPECT_EQ(pipe.readSome(), "z");
}

// The runner may enter run() before either block is queued; in this mode an empty loop waits
// instead of returning, so both blocks still run.
TEST(AsioRunLoop, KeepRunningLoopWaitsForWorkUntilStopped) {
  AsioRunLoop loop(AsioRunLoop::WhenIdle::kKeepRunning);
  std::atomic<int> ran{0};
  std::thread runner([&] { loop.run(); });
  loop.perform([&] { ++ran; });
  loop.perform([&] {
    ++ran;
    loop.stop();
  });
  runner.join();
  EXPECT_EQ(ran, 2);
}

TEST(AsioRunLoop, CancelFromAnotherThreadWhileRunning) {
  AsioRunLoop loop;
  std::atomic<int> fires{0};
  auto timer = loop.addTimer(0ms, [&] { ++fires; }, 1ms);
  // Waiting for two fires makes sure the cancel comes while run() is under way.
  std::thread other([&] {
    while (fires < 2) std::this_thread::yield();
    timer->cancel();
  });
  loop.run();  // returns once the cancel has removed the only source
  other.join();
  EXPECT_FALSE(timer->active());
  int afterCancel = fires;
  loop.run();
  EXPECT_EQ(fires, afterCancel);
}

TEST(RunLoopStatics, MainIsWhatTheProgramSet) {
  AsioRunLoop loop;
  RunLoop* before = RunLoop::main();
  // The setting outlives the test, so the former value is put back before the local loop goes.
  RunLoop::setMain(&loop);
  EXPECT_EQ(RunLoop::main(), &loop);
  RunLoop::setMain(before);
}

TEST(RunLoopStatics, CurrentIsPerThread) {
  AsioRunLoop outer;
  // Starts non-null, so that the nullptr expected below can only come from the other thread's
  // assignment.
  RunLoop* seenInOtherThread = &outer;
  outer.perform([&] {
    std::thread other([&] { seenInOtherThread = RunLoop::current(); });
    other.join();
  });
  outer.run();
  EXPECT_EQ(seenInOtherThread, nullptr);
}

}  // namespace
}  // namespace runloop::testing
