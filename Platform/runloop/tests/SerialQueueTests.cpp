#include "Platform/runloop/SerialQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "testing/Patience.h"
#include "testing/ThreadCount.h"

namespace runloop {
namespace {

using namespace std::chrono_literals;

using corv::testing::threadsNamed;

// Whether the queue's thread is gone from the process's list: a joined thread can still be
// listed for a moment while the kernel finishes its exit, so this waits for the list.
bool threadEnds(const char* name) {
  return corv::testing::pollUntil([name] { return threadsNamed(name) == 0; }, std::string("no thread named ") + name);
}

// A queue's thread starts at its first use, by any of the calls that need it, and ends
// with the queue; a queue never used has none.
TEST(SerialQueue, StartsItsThreadAtItsFirstUse) {
  const std::pair<const char*, std::function<void(SerialQueue&)>> kFirstUses[] = {
      {"async", [](SerialQueue& queue) { queue.async([] {}); }},
      {"sync", [](SerialQueue& queue) { queue.sync([] {}); }},
      {"loop", [](SerialQueue& queue) { queue.loop(); }},
  };
  for (const auto& [name, use] : kFirstUses) {
    SCOPED_TRACE(name);
    {
      SerialQueue queue("lazy-queue");
      EXPECT_FALSE(queue.started());
      EXPECT_FALSE(queue.isCurrent());
      EXPECT_EQ(threadsNamed("lazy-queue"), 0);
      use(queue);
      EXPECT_TRUE(queue.started());
      queue.sync([] {});  // the thread has named itself
      EXPECT_EQ(threadsNamed("lazy-queue"), 1);
      use(queue);  // the same thread serves every later use
      queue.sync([] {});
      EXPECT_EQ(threadsNamed("lazy-queue"), 1);
    }
    EXPECT_TRUE(threadEnds("lazy-queue"));
  }
  { SerialQueue unused("unused-queue"); }
  EXPECT_EQ(threadsNamed("unused-queue"), 0);
}

// Uses from many threads at once start one thread, and lose no block.
TEST(SerialQueue, FirstUsesFromManyThreadsStartOneThread) {
  std::atomic<int> ran{0};
  {
    SerialQueue queue("raced-queue");
    std::vector<std::thread> users;
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    for (int i = 0; i < 8; ++i)
      users.emplace_back([&queue, &ran, started] {
        started.wait();
        queue.async([&ran] { ++ran; });
      });
    go.set_value();
    for (auto& user : users) user.join();
    queue.sync([] {});
    EXPECT_EQ(threadsNamed("raced-queue"), 1);
  }
  EXPECT_EQ(ran.load(), 8);
  EXPECT_TRUE(threadEnds("raced-queue"));
}

TEST(SerialQueue, RunsBlocksInOrderOnItsOwnThread) {
  std::vector<int> order;
  std::thread::id queueThread;
  {
    SerialQueue queue("test-queue");
    for (int i = 0; i < 100; ++i)
      queue.async([&, i] {
        order.push_back(i);
        queueThread = std::this_thread::get_id();
      });
  }  // destruction runs what was queued
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_NE(queueThread, std::this_thread::get_id());
}

TEST(SerialQueue, SyncWaitsAndRunsInlineWhenAlreadyOnTheQueue) {
  SerialQueue queue;
  int value = 0;
  bool nestedInline = false;
  queue.sync([&] {
    EXPECT_TRUE(queue.isCurrent());
    EXPECT_EQ(RunLoop::current(), &queue.loop());
    queue.sync([&] { nestedInline = true; });  // would deadlock if it hopped
    value = 42;
  });
  EXPECT_TRUE(nestedInline);
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncPassesExceptionsToTheCaller) {
  SerialQueue queue;
  EXPECT_THROW(queue.sync([] { throw std::logic_error("from the queue"); }), std::logic_error);
  int after = 0;
  queue.sync([&] { after = 1; });
  EXPECT_EQ(after, 1);
}

TEST(SerialQueue, LoopServesTimersOnTheQueueThread) {
  SerialQueue queue;
  std::promise<bool> fired;
  auto timer = queue.loop().addTimer(1ms, [&] { fired.set_value(queue.isCurrent()); });
  EXPECT_TRUE(fired.get_future().get());
}

TEST(SerialQueue, ManyProducersLoseNothing) {
  std::atomic<int> count{0};
  {
    SerialQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
      producers.emplace_back([&] {
        for (int i = 0; i < 500; ++i) queue.async([&] { ++count; });
      });
    for (auto& producer : producers) producer.join();
  }
  EXPECT_EQ(count, 2000);
}

TEST(SerialQueue, DestroyedByItsOwnBlockStopsAfterItAndEndsItsThread) {
  auto queue = std::make_shared<SerialQueue>("self-ending");
  SerialQueue* raw = queue.get();
  std::promise<bool> released;
  // Owned by the block queued behind: it breaks when that block is dropped.
  auto behind = std::make_shared<std::promise<void>>();
  auto releasedDone = released.get_future();
  auto behindDone = behind->get_future();
  // Everything is queued before the queue can go: a gate holds its thread first.
  std::promise<void> gate;
  raw->async([opened = gate.get_future().share()] { opened.wait(); });
  // The block holds the queue's last reference and drops it on the queue's own thread.
  raw->async([&released, last = std::move(queue)]() mutable {
    const bool onQueue = last->isCurrent();
    last.reset();
    released.set_value(onQueue);
  });
  raw->async([behind = std::move(behind)] { behind->set_value(); });
  gate.set_value();
  EXPECT_TRUE(releasedDone.get());
  // The block queued behind never runs: it goes with the loop when the thread has ended.
  EXPECT_THROW(behindDone.get(), std::future_error);
}

}  // namespace
}  // namespace runloop
