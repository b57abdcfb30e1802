// The main-thread executor on a manual main loop: delivery, pause and resume as tables of
// scripts, and the executor handed jobs and pauses from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/OtherMainLoops.h"
#include "testing/Patience.h"

namespace {

class MainThreadExecutorTest : public ::testing::Test {
 protected:
  void TearDown() override { loop.runUntilIdle(); }

  void handIn(char id) {
    executor.run_job(vurov::job([this, id] { record += id; }, vurov::job::invoker::create(), "test job"));
  }

  // Script: a digit hands in a job with that name, p pauses, r resumes, s runs one pass
  // of the main loop (recorded as '.'). Returns the record; counts refused resumes.
  std::string play(const std::string& script) {
    for (char op : script) {
      switch (op) {
        case 'p': executor.pause(); break;
        case 'r': if (!executor.resume()) ++refused; break;
        case 's': loop.runOnce(); record += '.'; break;
        default: handIn(op); break;
      }
    }
    return record;
  }

  runloop::ManualRunLoop loop;
  pauseable_safe_executor executor{main_thread_executor_impl::create(loop)};
  std::string record;
  int refused = 0;
};

struct Script {
  const char* what;
  const char* script;
  const char* delivered;  // job names, '.' after each pass of the loop
  int refusedResumes;
};

TEST_F(MainThreadExecutorTest, DeliversJobsByTheScript) {
  const Script scripts[] = {
      {"without a pause every job runs in the pass its posting added", "12s", "12.", 0},
      {"paused jobs run after the resume, oldest first, one per pass", "p12rsss", "1.2..", 0},
      {"two pauses and one resume deliver nothing; the second resume drains", "pp1srssrss", "...1..", 0},
      {"a pause during the drain halts it; the rest runs before later jobs", "p123rspss4rssss", "1...2.3.4..", 0},
      {"a job handed in while draining runs after the queued ones", "p12rs3sss", "1.2.3..", 0},
      {"a resume without a pause is refused and leaves the count at 0", "rp1srss", ".1..", 1},
      {"a refused resume does not let a later pause pass jobs through", "rrp12srsss", ".1.2..", 2},
  };
  for (const auto& row : scripts) {
    SCOPED_TRACE(row.what);
    record.clear();
    refused = 0;
    EXPECT_EQ(play(row.script), row.delivered);
    EXPECT_EQ(refused, row.refusedResumes);
    loop.runUntilIdle();
    EXPECT_EQ(executor.impl()->pause_count(), 0);
    EXPECT_FALSE(executor.impl()->paused());
    EXPECT_EQ(executor.impl()->queued(), 0u);
  }
}

TEST_F(MainThreadExecutorTest, JobsRunOnlyInsideTheMainLoop) {
  std::thread::id ranOn;
  std::thread other([&] {
    executor.run_job(vurov::job([&] { ranOn = std::this_thread::get_id(); }, vurov::job::invoker::create(), "job"));
  });
  other.join();
  EXPECT_EQ(ranOn, std::thread::id());
  loop.runUntilIdle();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The jobs, and the drain after a resume, go to the loop the executor was made with,
// whatever loop the process calls its main one (another here, or none).
TEST_F(MainThreadExecutorTest, JobsGoToTheLoopItWasMadeWithNotToTheProcesssMainLoop) {
  corv::testing::withEachOtherMainLoop([&](runloop::ManualRunLoop& elsewhere) {
    record.clear();
    handIn('1');
    EXPECT_EQ(elsewhere.runUntilIdle(), 0u);
    EXPECT_EQ(record, "");
    loop.runUntilIdle();
    EXPECT_EQ(record, "1");
    executor.pause();
    handIn('2');
    loop.runUntilIdle();
    EXPECT_TRUE(executor.resume());
    EXPECT_EQ(elsewhere.runUntilIdle(), 0u);
    EXPECT_EQ(record, "1");
    loop.runUntilIdle();
    EXPECT_EQ(record, "12");
  });
}

// Producers on other threads hand in jobs and pause and resume (balanced) while the main
// loop runs: every job runs once, on the main thread, in each producer's order.
TEST_F(MainThreadExecutorTest, ProducersOnOtherThreadsKeepTheirOrder) {
  constexpr int kThreads = 4;
  constexpr int kJobs = 300;
  std::mutex mutex;
  std::map<int, std::vector<int>> ran;
  std::atomic<int> done{0};
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> offMain{false};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      for (int j = 0; j < kJobs; ++j) {
        const bool pausing = j % 17 == 0;
        if (pausing) executor.pause();
        executor.run_job(vurov::job(
            [&, t, j] {
              if (std::this_thread::get_id() != mainThread) offMain = true;
              std::lock_guard<std::mutex> lock(mutex);
              ran[t].push_back(j);
              ++done;
            },
            vurov::job::invoker::create(), "producer job"));
        if (pausing) executor.resume();
      }
    });
  const auto limit = std::chrono::steady_clock::now() + corv::testing::patience();
  while (done < kThreads * kJobs && std::chrono::steady_clock::now() < limit) {
    if (loop.runOnce() == 0) std::this_thread::yield();
  }
  for (auto& producer : producers) producer.join();
  loop.runUntilIdle();
  EXPECT_FALSE(offMain);
  ASSERT_EQ(done, kThreads * kJobs);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(ran[t].size(), static_cast<size_t>(kJobs));
    for (int j = 0; j < kJobs; ++j) EXPECT_EQ(ran[t][j], j);
  }
  EXPECT_EQ(executor.impl()->pause_count(), 0);
  EXPECT_FALSE(executor.impl()->paused());
}

// Stopped (the agent's end), the executor delivers nothing again: the jobs it held, paused
// or not yet delivered, and those handed in later fail at once, and let go of what they
// carry (a removed device whose threads the library's end waits for).
TEST_F(MainThreadExecutorTest, StoppedItRunsNoJobAndLetsGoOfWhatEachHolds) {
  const auto stopped = main_thread_executor_impl::create(loop);
  std::vector<std::weak_ptr<int>> carried;
  std::string ran;
  // A delivery as the library's publications make one: its handler runs through the job's
  // invoker, and a refusal is dropped.
  int refusals = 0;
  const auto handInCarrying = [&](char id) {
    auto device = std::make_shared<int>(id);
    carried.push_back(device);
    auto invoker = vurov::job::invoker::create();
    stopped->run_job(vurov::job(
        [&ran, &refusals, id, device, invoker] {
          try {
            invoker->run([&] { ran += id; });
          } catch (const vurov::executor_error&) {
            ++refusals;
          }
        },
        invoker, "test delivery"));
  };
  handInCarrying('1');  // handed in before the pause, reaching the loop after it
  stopped->pause();
  loop.runOnce();
  handInCarrying('2');  // paused
  loop.runOnce();
  ASSERT_EQ(stopped->queued(), 2u);
  stopped->stop();
  handInCarrying('3');  // after the stop
  EXPECT_EQ(stopped->queued(), 0u);
  for (size_t i = 0; i < carried.size(); ++i) EXPECT_TRUE(carried[i].expired()) << "job " << i + 1 << " still holds";
  EXPECT_EQ(refusals, 3);
  EXPECT_TRUE(stopped->resume());
  loop.runUntilIdle();
  EXPECT_EQ(ran, "");
}

}  // namespace
