// Producers and subscribers: direct and queued delivery, subscribing twice, leaving in
// either order, and the producer queue's worker (also run under ThreadSanitizer).

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "Mac/Daemon/updates/KProducer.h"
#include "Mac/Daemon/updates/KProducerQueue.h"
#include "Mac/Daemon/updates/KSubscriber.h"
#include "testing/Patience.h"
#include "testing/ThreadCount.h"

namespace {

using namespace Corvane::KDeviceMgr;

class Events {
 public:
  virtual ~Events() = default;
  virtual void OnValue(int value) = 0;
};

class Source {
 public:
  virtual ~Source() = default;
};

class Producing : public Source, public KProducer<Events> {
 public:
  explicit Producing(bool queuedAllowed = false) : KProducer<Events>(queuedAllowed) {}
  void send(int value) {
    produce([value](Events* e) { e->OnValue(value); });
  }
  int subscribed = 0, unsubscribed = 0;
  bool refuse = false;

 protected:
  bool on_subscribe(Events*) override { return !refuse && ++subscribed; }
  void on_unsubscribe(Events*) override { ++unsubscribed; }
};

class NotProducing : public Source {};

class Listening : public KSubscriber<Events> {
 public:
  void OnValue(int value) override {
    std::lock_guard lock(mutex);
    values.push_back(value);
    seen.notify_all();
  }
  std::mutex mutex;
  std::condition_variable seen;
  std::vector<int> values;
};

TEST(PublishSubscribe, DirectDeliveryOncePerSubscriberInsideProduce) {
  auto producer = std::make_shared<Producing>();
  producer->send(0);  // nobody listens
  Listening a;
  EXPECT_TRUE(a.subscribe(std::shared_ptr<Source>(producer), kDeliveryQueued));  // queued not allowed: direct
  EXPECT_TRUE(a.subscribe(std::shared_ptr<Source>(producer), kDeliveryDirect));
  EXPECT_EQ(producer->subscribed, 1);
  producer->send(5);
  EXPECT_EQ(a.values, std::vector<int>{5});

  EXPECT_FALSE(a.subscribe(std::shared_ptr<Source>(), kDeliveryDirect));
  EXPECT_FALSE(a.subscribe(std::shared_ptr<Source>(std::make_shared<NotProducing>()), kDeliveryDirect));
  Listening refused;
  producer->refuse = true;
  EXPECT_FALSE(refused.subscribe(std::shared_ptr<Source>(producer), kDeliveryDirect));
  producer->send(6);
  EXPECT_TRUE(refused.values.empty());
  EXPECT_EQ(a.values, (std::vector<int>{5, 6}));

  // Unsubscribing from an object never subscribed to calls no hook.
  a.unsubscribe(std::shared_ptr<Source>(std::make_shared<Producing>()));
  a.unsubscribe(std::shared_ptr<Source>());
  EXPECT_EQ(producer->unsubscribed, 0);
  a.unsubscribe(std::shared_ptr<Source>(producer));
  EXPECT_EQ(producer->unsubscribed, 1);
  producer->send(7);
  EXPECT_EQ(a.values, (std::vector<int>{5, 6}));
}

TEST(PublishSubscribe, EitherSideMayGoFirst) {
  auto producer = std::make_shared<Producing>();
  {
    Listening gone;
    ASSERT_TRUE(gone.subscribe(std::shared_ptr<Source>(producer), kDeliveryDirect));
  }
  EXPECT_EQ(producer->unsubscribed, 1);
  producer->send(1);  // would reach a destroyed subscriber otherwise

  Listening stays;
  ASSERT_TRUE(stays.subscribe(std::shared_ptr<Source>(producer), kDeliveryDirect));
  producer.reset();  // the subscriber keeps no producer alive and skips it at the end
}

TEST(PublishSubscribe, QueuedDeliveryKeepsTheOrderOnTheSubscribersWorker) {
  auto producer = std::make_shared<Producing>(true);
  Listening a;
  ASSERT_TRUE(a.subscribe(std::shared_ptr<Source>(producer), kDeliveryQueued));
  for (int i = 0; i < 100; ++i) producer->send(i);
  {
    std::unique_lock lock(a.mutex);
    a.seen.wait(lock, [&] { return a.values.size() == 100; });
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.values[i], i);
  }
  a.unsubscribe(std::shared_ptr<Source>(producer));
  EXPECT_EQ(producer->unsubscribed, 1);
}

using corv::testing::threadsNamed;
using corv::testing::threadsOfThisProcess;

// The worker starts with the first item and ends with the queue; a queue told nothing, or
// told only after it stopped, has none.
TEST(ProducerQueue, StartsItsWorkerWithTheFirstItem) {
  // A thread made and ended first: a runtime that starts a thread of its own with the first
  // thread the program makes (the thread checker's) has it by the time of the count.
  // A joined thread can still be listed for a moment while the kernel finishes its exit:
  // the count waits for it to go.
  std::thread([] { pthread_setname_np(pthread_self(), "first-thread"); }).join();
  ASSERT_TRUE(corv::testing::pollUntil([] { return threadsNamed("first-thread") == 0; }, "the first thread gone"));
  const long before = threadsOfThisProcess();
  ASSERT_GT(before, 0);
  {
    KProducerQueue queue;
    EXPECT_FALSE(queue.started());
    EXPECT_EQ(threadsOfThisProcess(), before);
    std::promise<void> ran;
    queue.enqueue_event([&ran] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_TRUE(queue.started());
    EXPECT_EQ(threadsOfThisProcess(), before + 1);
    std::promise<void> second;
    queue.enqueue_event([&second] { second.set_value(); });
    second.get_future().wait();
    EXPECT_EQ(threadsOfThisProcess(), before + 1);
  }
  EXPECT_TRUE(corv::testing::pollUntil([before] { return threadsOfThisProcess() == before; },
                                       "the worker gone from the process's threads"));
  {
    KProducerQueue stopped;
    stopped.stop();
    bool ran = false;
    stopped.enqueue_event([&ran] { ran = true; });
    EXPECT_FALSE(stopped.started());
    EXPECT_EQ(threadsOfThisProcess(), before);
    EXPECT_FALSE(ran);
  }
}

TEST(ProducerQueue, StopLetsTheRunningItemFinishAndDropsTheRest) {
  std::mutex mutex;
  std::condition_variable changed;
  bool queued = false, stopped = false;
  std::atomic<int> ran{0};
  KProducerQueue queue;
  // The first item waits until the others are queued, then asks the queue to stop.
  queue.enqueue_event([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queued; });
    queue.stop();
    ++ran;
    stopped = true;
    changed.notify_all();
  });
  for (int i = 0; i < 5; ++i) queue.enqueue_event([&] { ++ran; });
  {
    std::lock_guard lock(mutex);
    queued = true;
  }
  changed.notify_all();
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopped; });
  }
  queue.stop();  // waits for the worker
  queue.stop();
  EXPECT_EQ(ran, 1);
}

}  // namespace
