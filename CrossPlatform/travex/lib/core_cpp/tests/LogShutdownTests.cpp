// The process's log engine going away at exit while threads still log through it.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "CrossPlatform/travex/lib/core_cpp/tests/RecordingLog.h"

namespace corvane {
namespace {

TEST(LogEngineShutdown, EightThreadsLogWhileTheEngineGoes) {
  auto& log = testing::RecordingLog::Process();
  std::atomic<int> logged{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 400; ++i) {
        auto engine = LogEngine::Instance();
        if (!engine) break;
        engine->Log(2, __FILE__, __LINE__, __PRETTY_FUNCTION__, "thread {} item {}", t, i);
        ++logged;
      }
    });
  go = true;
  while (logged.load() < 200) std::this_thread::yield();
  auto kept = LogEngine::Instance();  // one holder that outlives the reset
  LogEngine::ResetInstance();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(LogEngine::Instance(), nullptr);
  // An engine that is going drops what it is still given.
  kept->Stop();
  kept->SafeLogItems();
  const size_t written = log.lines().size();
  EXPECT_LE(written, size_t(logged.load()));
  kept->Log(1, __FILE__, __LINE__, __PRETTY_FUNCTION__, "after the reset");
  kept->SafeLogItems();
  EXPECT_EQ(log.lines().size(), written);
  kept.reset();
}

}  // namespace
}  // namespace corvane
