#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/vurov/Source/ChildExecutor.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/Publication.h"
#include "CrossPlatform/vurov/Source/WeakExecutorFromThis.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::ManualExecutor;
using testing::TraceRecorder;

safe_executor at_once() { return safe_executor(immediate().get_executor_impl()); }

// An event kind: an interface of callbacks with empty default bodies.
struct Reading {
  virtual void onReading(int /*value*/) {}
  virtual void onOther() {}
};

class Sensor : public Producer<Reading> {
 public:
  void publish(int value) {
    produce([value](Reading* r) { r->onReading(value); }, "Sensor::Reading::onReading");
  }
  void on_subscribe(Reading* r) override { subscribed.push_back(r); }
  void on_unsubscribe(Reading* r) override { unsubscribed.push_back(r); }

  std::vector<Reading*> subscribed;
  std::vector<Reading*> unsubscribed;
};

class Display : public Subscriber<Reading> {
 public:
  explicit Display(std::function<void(int)> onValue = nullptr) : on_value_(std::move(onValue)) {}
  void onReading(int value) override {
    if (on_value_) on_value_(value);
    std::lock_guard<std::mutex> lock(mutex_);
    values_.push_back(value);
  }
  std::vector<int> values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
  }

 private:
  std::function<void(int)> on_value_;
  mutable std::mutex mutex_;
  std::vector<int> values_;
};

TEST(PublicationTest, EachSubscriberReceivesOnItsOwnExecutor) {
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor first_executor;
  ManualExecutor second_executor;
  Display first;
  Display second;
  first.subscribe(sensor, first_executor.handle());
  second.subscribe(sensor, second_executor.handle());
  sensor->publish(1);
  sensor->publish(2);
  EXPECT_TRUE(first.values().empty()) << "nothing runs on the publishing thread";
  EXPECT_EQ(first_executor.impl->pending(), 2u);
  first_executor.impl->run_all();
  second_executor.impl->run_all();
  EXPECT_EQ(first.values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(second.values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(sensor->subscriptions_total(), 2u);
}

TEST(PublicationTest, NoSubscriberNoJob) {
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor exec;
  Display display;
  display.subscribe(sensor, exec.handle());
  display.unsubscribe(sensor);
  sensor->publish(1);
  EXPECT_EQ(exec.impl->pending(), 0u);
  EXPECT_EQ(sensor->subscriptions_total(), 0u);
}

TEST(PublicationTest, SubscribingTwiceKeepsTheFirstExecutor) {
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor first_executor;
  ManualExecutor second_executor;
  Display display;
  display.subscribe(sensor, first_executor.handle());
  display.subscribe(sensor, second_executor.handle());
  sensor->manual_subscribe(&display, second_executor.handle());
  sensor->publish(5);
  EXPECT_EQ(first_executor.impl->pending(), 1u);
  EXPECT_EQ(second_executor.impl->pending(), 0u);
  EXPECT_EQ(sensor->subscribed.size(), 1u);
  first_executor.impl->run_all();
}

TEST(PublicationTest, UnsubscribingAStrangerCallsNoHook) {
  auto sensor = std::make_shared<Sensor>();
  Display stranger;
  sensor->manual_unsubscribe(&stranger);
  stranger.unsubscribe(sensor);
  EXPECT_TRUE(sensor->unsubscribed.empty());
}

TEST(PublicationTest, GoneOwnerDropsTheDeliveryWithoutError) {
  TraceRecorder traces;
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor exec;
  auto owner = std::make_shared<int>(0);
  Display display;
  display.subscribe(sensor, executor(exec.handle()).weakref(owner));
  sensor->publish(1);
  owner.reset();
  exec.impl->run_all();
  EXPECT_TRUE(display.values().empty());
  EXPECT_EQ(traces.count(runtime_log::kError, ""), 0);
}

TEST(PublicationTest, StoppedAndEmptyExecutorsDropTheDelivery) {
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor exec;
  Display stopped_display;
  Display empty_display;
  child_executor child(exec.handle());
  stopped_display.subscribe(sensor, child);
  empty_display.subscribe(sensor, safe_executor());
  sensor->publish(1);  // the empty executor refuses at once, inside produce
  child.stop();
  exec.impl->run_all();
  EXPECT_TRUE(stopped_display.values().empty());
  EXPECT_TRUE(empty_display.values().empty());
}

TEST(PublicationTest, DestroyedSubscriberIsUnsubscribedOutlivedProducerIsNotCalled) {
  auto sensor = std::make_shared<Sensor>();
  Reading* address = nullptr;
  {
    Display display;
    address = &display;
    display.subscribe(sensor, at_once());
  }
  EXPECT_EQ(sensor->unsubscribed, (std::vector<Reading*>{address}));
  EXPECT_EQ(sensor->subscriptions_total(), 0u);

  auto display = std::make_unique<Display>();
  {
    auto short_lived = std::make_shared<Sensor>();
    display->subscribe(short_lived, at_once());
  }
  display.reset();  // no producer left to call
}

TEST(PublicationTest, SubscribersOfOneQueueReceiveInAscendingAddressOrder) {
  auto sensor = std::make_shared<Sensor>();
  job_queue queue("deliveries", job_queue_type::blocking, 1);
  std::mutex mutex;
  std::vector<const Display*> order;
  std::vector<std::unique_ptr<Display>> displays;
  for (int i = 0; i < 8; ++i) displays.push_back(std::make_unique<Display>());
  for (auto& display : displays) display->subscribe(sensor, safe_executor(queue.get_executor_impl()));
  sensor->produce(
      [&](Reading* r) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(static_cast<const Display*>(r));
      },
      "order");
  std::promise<void> drained;
  queue.run_job(job([&] { drained.set_value(); }, nullptr, "drain"));
  drained.get_future().wait();
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(order.size(), 8u);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]);
}

TEST(PublicationTest, AThrowingCallbackOnlyStopsTheImmediateDeliveriesAfterIt) {
  auto sensor = std::make_shared<Sensor>();
  std::vector<std::unique_ptr<Display>> displays;
  for (int i = 0; i < 3; ++i) displays.push_back(std::make_unique<Display>());
  std::sort(displays.begin(), displays.end());
  int delivered = 0;
  for (auto& display : displays) display->subscribe(sensor, at_once());

  sensor->produce(
      [&](Reading* r) {
        ++delivered;
        if (r == displays[0].get()) throw VurovExceptionNotConnected();
      },
      "library failure");
  EXPECT_EQ(delivered, 3) << "a VurovException is dropped and the others still receive";

  delivered = 0;
  EXPECT_THROW(sensor->produce(
                   [&](Reading* r) {
                     ++delivered;
                     if (r == displays[0].get()) throw std::runtime_error("foreign failure");
                   },
                   "foreign failure"),
               std::runtime_error);
  EXPECT_EQ(delivered, 1);
}

// A library object that receives events on its own executor through the mixin.
class Device : public std::enable_shared_from_this<Device>,
               public weak_executor_from_this<Device>,
               public Subscriber<Reading> {
 public:
  explicit Device(executor queue) : weak_executor_from_this<Device>(std::move(queue)) {}
  void onReading(int value) override { *last_ = value; }
  std::shared_ptr<int> last_ = std::make_shared<int>(0);
};

TEST(PublicationTest, AnObjectSubscribedThroughItselfIsRefusedOnceGone) {
  auto sensor = std::make_shared<Sensor>();
  ManualExecutor exec;
  auto device = std::make_shared<Device>(exec.handle());
  device->subscribe(sensor, *device);
  auto last = device->last_;
  sensor->publish(3);
  exec.impl->run_all();
  EXPECT_EQ(*last, 3);
  EXPECT_EQ(device->get_executor_impl(), exec.impl);

  sensor->publish(4);  // on its way while the device goes: it only unsubscribes from now on
  std::weak_ptr<Device> watch = device;
  device.reset();
  EXPECT_TRUE(watch.expired());
  exec.impl->run_all();
  EXPECT_EQ(*last, 3);
}

TEST(PublicationTest, TheMixinNeedsAnOwner) {
  ManualExecutor exec;
  Device unowned(exec.handle());
  EXPECT_THROW(unowned.run_job(job()), std::bad_weak_ptr);
  EXPECT_THROW(static_cast<safe_executor>(unowned), std::bad_weak_ptr);
}

}  // namespace
}  // namespace vurov
