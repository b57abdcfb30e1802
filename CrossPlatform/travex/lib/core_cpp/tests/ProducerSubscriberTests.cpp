// Events from producers to subscribers: order, subscriptions made and ended inside a
// delivery, refused subscriptions, and producers and subscribers that go first.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"

namespace corvane {
namespace {

class ChangeEvents {
 public:
  virtual ~ChangeEvents() = default;
  virtual void OnChanged(int) {}
};

class Source : public Producer<ChangeEvents> {
 public:
  void Changed(int value) {
    Produce([value](ChangeEvents* e) { e->OnChanged(value); });
  }
  bool refuse = false;
  std::atomic<int> added{0};
  std::atomic<int> removed{0};

 protected:
  bool OnSubscribe(ChangeEvents*) override { return !refuse; }
  void OnSubscriptionAdded(ChangeEvents*) override { ++added; }
  void OnUnsubscribe(ChangeEvents*) override { ++removed; }
};

// A source type that reaches its producer only by a cross-cast.
class ISource {
 public:
  virtual ~ISource() = default;
};
class CrossSource : public ISource, public Source {};
class Unrelated : public ISource {};

class Listener : public Subscriber<ChangeEvents> {
 public:
  explicit Listener(std::vector<const Listener*>* log = nullptr) : log_(log) {}
  void OnChanged(int value) override {
    values.push_back(value);
    if (log_) log_->push_back(this);
    if (onEvent) onEvent();
  }
  std::vector<int> values;
  std::function<void()> onEvent;

 private:
  std::vector<const Listener*>* log_;
};

TEST(Producer, DeliversInAddressOrderNotSubscriptionOrder) {
  auto source = std::make_shared<Source>();
  std::vector<const Listener*> order;
  Listener listeners[3] = {Listener(&order), Listener(&order), Listener(&order)};
  for (int i = 2; i >= 0; --i) ASSERT_TRUE(listeners[i].Subscribe(source));
  source->Changed(7);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &listeners[0]);
  EXPECT_EQ(order[1], &listeners[1]);
  EXPECT_EQ(order[2], &listeners[2]);
}

TEST(Producer, SubscribingTwiceKeepsOneSubscription) {
  auto source = std::make_shared<Source>();
  Listener listener;
  EXPECT_TRUE(listener.Subscribe(source));
  EXPECT_TRUE(listener.Subscribe(source));
  EXPECT_TRUE(source->ManualSubscribe(&listener));
  source->Changed(1);
  EXPECT_EQ(listener.values, std::vector<int>{1});
  EXPECT_EQ(source->added, 1);
  listener.Unsubscribe(source);
  listener.Unsubscribe(source);
  source->Changed(2);
  EXPECT_EQ(listener.values, std::vector<int>{1});
  EXPECT_EQ(source->removed, 1);
}

TEST(Producer, RefusedOrEmptySubscriptionsChangeNothing) {
  auto source = std::make_shared<Source>();
  source->refuse = true;
  Listener listener;
  EXPECT_FALSE(listener.Subscribe(source));
  EXPECT_FALSE(listener.Subscribe(std::shared_ptr<Source>()));
  EXPECT_FALSE(listener.Subscribe(std::shared_ptr<ISource>(std::make_shared<Unrelated>())));
  source->Changed(3);
  EXPECT_TRUE(listener.values.empty());
  EXPECT_EQ(source->added, 0);
  // Once accepted, the first refusal left nothing behind that would skip the producer.
  source->refuse = false;
  EXPECT_TRUE(listener.Subscribe(source));
  source->Changed(4);
  EXPECT_EQ(listener.values, std::vector<int>{4});
}

TEST(Producer, ReachesTheProducerOfASourceInterface) {
  auto cross = std::make_shared<CrossSource>();
  std::shared_ptr<ISource> asInterface = cross;
  Listener listener;
  ASSERT_TRUE(listener.Subscribe(asInterface));
  cross->Changed(5);
  EXPECT_EQ(listener.values, std::vector<int>{5});
  listener.Unsubscribe(asInterface);
  cross->Changed(6);
  EXPECT_EQ(listener.values, std::vector<int>{5});
}

TEST(Producer, ChangesInsideACallbackApplyFromTheNextEvent) {
  auto source = std::make_shared<Source>();
  std::vector<Listener> listeners(2);
  Listener late;
  Listener& first = listeners[0];
  Listener& second = listeners[1];
  first.Subscribe(source);
  second.Subscribe(source);
  first.onEvent = [&] {
    first.Unsubscribe(source);
    late.Subscribe(source);
  };
  source->Changed(1);
  EXPECT_EQ(first.values, std::vector<int>{1});
  EXPECT_EQ(second.values, std::vector<int>{1});
  EXPECT_TRUE(late.values.empty());
  source->Changed(2);
  EXPECT_EQ(first.values, std::vector<int>{1});
  EXPECT_EQ(late.values, std::vector<int>{2});
}

TEST(Producer, AThrowingCallbackEndsTheDelivery) {
  auto source = std::make_shared<Source>();
  std::vector<Listener> listeners(2);
  for (auto& l : listeners) l.Subscribe(source);
  listeners[0].onEvent = [] { throw std::runtime_error("callback failed"); };
  EXPECT_THROW(source->Changed(1), std::runtime_error);
  EXPECT_TRUE(listeners[1].values.empty());
  EXPECT_THROW(source->Produce(std::function<void(ChangeEvents*)>()), std::bad_function_call);
}

TEST(Subscriber, OutlivesItsProducerAndLeavesOneThatLives) {
  auto kept = std::make_shared<Source>();
  {
    Listener listener;
    auto gone = std::make_shared<Source>();
    listener.Subscribe(gone);
    listener.Subscribe(kept);
    gone.reset();
  }  // the listener unsubscribes from the producer that still lives only
  EXPECT_EQ(kept->removed, 1);
  kept->Changed(1);  // no dangling subscriber left
}

// Events from one thread while others subscribe and unsubscribe.
TEST(Producer, ProducesWhileOthersSubscribeAndUnsubscribe) {
  auto source = std::make_shared<Source>();
  std::vector<Listener> steady(2);
  for (auto& l : steady) l.Subscribe(source);
  std::atomic<bool> done{false};
  std::vector<std::thread> churners;
  for (int t = 0; t < 3; ++t)
    churners.emplace_back([&] {
      Listener mine;
      while (!done.load()) {
        source->ManualSubscribe(&mine);
        source->ManualUnsubscribe(&mine);
      }
    });
  for (int i = 0; i < 2000; ++i) source->Changed(i);
  done = true;
  for (auto& t : churners) t.join();
  for (auto& l : steady) EXPECT_EQ(l.values.size(), 2000u);
}

}  // namespace
}  // namespace corvane
