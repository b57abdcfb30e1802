// Run loops and the hand-over to the main thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/RunLoopApple.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvane {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  runloop::ManualRunLoop main_;
};

TEST_F(MainLoopTest, OnTheMainThreadTheFunctionRunsAtOnce) {
  bool ranInside = false;
  main_.perform([&] {
    bool ran = false;
    ThreadHelper::ExecuteOnMainThread(main_, [&ran] { ran = true; });
    ranInside = ran;
  });
  main_.runUntilIdle();
  EXPECT_TRUE(ranInside);
}

TEST_F(MainLoopTest, FromAnotherThreadItRunsLaterOnTheMainThread) {
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  std::thread other([&] {
    ThreadHelper::ExecuteOnMainThread(main_, [&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
    EXPECT_FALSE(ran.load());  // returned before it ran
  });
  other.join();
  EXPECT_FALSE(ran.load());
  main_.runUntilIdle();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_THROW(ThreadHelper::ExecuteOnMainThread(main_, {}), std::bad_function_call);
  EXPECT_EQ(main_.pendingPerforms(), 0u);
}

// The function goes to the loop it is handed, not to the loop the caller runs on.
TEST_F(MainLoopTest, OnAnotherLoopTheFunctionRunsLaterOnTheLoopItIsHanded) {
  runloop::ManualRunLoop other;
  bool ran = false;
  other.perform([&] { ThreadHelper::ExecuteOnMainThread(main_, [&ran] { ran = true; }); });
  other.runUntilIdle();
  EXPECT_FALSE(ran) << "ran on the caller's loop";
  main_.runUntilIdle();
  EXPECT_TRUE(ran);
}

TEST(RunLoopApple, ATaskRunsOnTheThreadInStartLoop) {
  RunLoopApple loop(1);
  std::promise<std::thread::id> ranOn;
  std::thread runner([&] { loop.StartLoop(); });
  const auto runnerId = runner.get_id();
  loop.ScheduleTask([&] { ranOn.set_value(std::this_thread::get_id()); });
  EXPECT_EQ(ranOn.get_future().get(), runnerId);
  loop.StopLoop();
  runner.join();
  EXPECT_THROW(loop.ScheduleTask({}), std::bad_function_call);
}

TEST(RunLoopApple, AStopIsStickyAndTheLoopRunsOnce) {
  // On the platform loop and on a manual loop alike.
  std::unique_ptr<RunLoopApple> loops[] = {
      std::make_unique<RunLoopApple>(1), std::make_unique<RunLoopApple>(2, std::make_unique<runloop::ManualRunLoop>())};
  for (auto& loop : loops) {
    loop->StopLoop();
    loop->StartLoop();  // returns at once
    loop->StartLoop();  // and again
  }
}

TEST(RunLoopApple, AManualLoopRunsUntilStopped) {
  runloop::FakeClock clock;
  auto manual = std::make_unique<runloop::ManualRunLoop>(clock);
  RunLoopApple loop(3, std::move(manual));
  std::atomic<int> tasks{0};
  std::thread runner([&] { loop.StartLoop(); });
  loop.ScheduleTask([&] { ++tasks; });
  loop.ScheduleTask([&] {
    ++tasks;
    loop.StopLoop();
  });
  runner.join();
  EXPECT_EQ(tasks.load(), 2);
  loop.StartLoop();  // stopped for good
}

// Like the mouse monitor: the constructor starts a worker that runs a run loop from the
// container; the destructor stops the loop, then the worker.
class LoopWorker : public ActiveObject {
 public:
  LoopWorker() : ActiveObject(nullptr), loop_(IoC::Resolve<std::shared_ptr<RunLoop>>()) { Start(nullptr); }
  ~LoopWorker() override {
    loop_->StopLoop();
    Stop();
  }
  void Run(IActiveObjectContext*, std::atomic<bool>&) override { loop_->StartLoop(); }

 private:
  std::shared_ptr<RunLoop> loop_;
};

TEST(RunLoopApple, AnOwnerDestroyedRightAfterConstructionReturns) {
  IoC::Context context;
  IoC::ContextScope scope(context);
  for (int i = 0; i < 50; ++i) LoopWorker worker;
}

// Standard input is a pipe the test writes to, for as long as the object lives.
class PipedStandardInput {
 public:
  PipedStandardInput() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    saved_ = dup(STDIN_FILENO);
    dup2(fds_[0], STDIN_FILENO);
  }
  ~PipedStandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }
  bool Type(char c) { return write(fds_[1], &c, 1) == 1; }

 private:
  int fds_[2];
  int saved_;
};

TEST(RunLoopApple, RunInteractiveEndsWithACharacterOnStandardInput) {
  PipedStandardInput input;
  ASSERT_TRUE(input.Type('q'));
  RunLoopApple loop(4);
  loop.RunInteractive();  // the input thread read the character and stopped the loop
}

TEST(RunLoopApple, RunInteractiveEndsWhenTheLoopIsStoppedOtherwise) {
  PipedStandardInput input;
  RunLoopApple loop(5);
  loop.ScheduleTask([&loop] { loop.StopLoop(); });
  loop.RunInteractive();  // the input thread does not keep it waiting for a character
}

}  // namespace
}  // namespace corvane
