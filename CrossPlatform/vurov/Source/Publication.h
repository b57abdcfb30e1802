#pragma once
// Publication of events: an object that publishes an event kind E has one Producer<E>;
// an object that wants the events derives from Subscriber<E>, implements E's callbacks and
// subscribes with the executor on which its callbacks are to run. Publishing hands one
// job per subscriber to that subscriber's executor.

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {

template <class E>
class Producer {
 public:
  virtual ~Producer() = default;

  // Records the subscriber with its executor; a subscriber already recorded keeps its first.
  virtual void manual_subscribe(E* subscriber, safe_executor exec) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!subscriptions_.emplace(subscriber, exec).second) return;
    }
    on_subscribe(subscriber);
  }

  virtual void manual_unsubscribe(E* subscriber) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (subscriptions_.erase(subscriber) == 0) return;
    }
    on_unsubscribe(subscriber);
  }

  // Publishes one event: `deliver` is called with each subscriber, as a job named `name`
  // on that subscriber's executor. A delivery its executor refuses is dropped.
  virtual void produce(std::function<void(E*)> deliver, std::string name) {
    std::map<E*, executor> subscriptions;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      subscriptions = subscriptions_;
    }
    for (const auto& [subscriber, exec] : subscriptions) {
      auto inv = job::invoker::create();
      job delivery(
          [deliver, subscriber = subscriber, inv] {
            auto callable = deliver;
            try {
              inv->run([&] { callable(subscriber); });
            } catch (const executor_error&) {
              // refused: the subscriber's executor is stopped or its owner is gone
            } catch (const VurovException&) {
            }
          },
          inv, name);
      exec.run_job(std::move(delivery));
    }
  }

  virtual unsigned subscriptions_total() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(subscriptions_.size());
  }

  // Hooks for the publisher, called after the producer's lock was released.
  virtual void on_subscribe(E* /*subscriber*/) {}
  virtual void on_unsubscribe(E* /*subscriber*/) {}

 private:
  std::map<E*, executor> subscriptions_;
  std::mutex mutex_;
};

template <class E>
class Subscriber : public E {
 public:
  Subscriber() = default;
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  // Unsubscribes from every producer that still exists.
  virtual ~Subscriber() {
    try {
      for (const auto& weak : producers_) {
        if (auto producer = weak.lock()) producer->manual_unsubscribe(this);
      }
    } catch (...) {
      std::abort();
    }
  }

  virtual void subscribe(std::shared_ptr<Producer<E>> producer, safe_executor exec) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::weak_ptr<Producer<E>> weak = producer;
    if (producers_.count(weak) != 0) return;
    producer->manual_subscribe(this, std::move(exec));
    producers_.insert(std::move(weak));
  }

  virtual void unsubscribe(std::shared_ptr<Producer<E>> producer) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = producers_.find(std::weak_ptr<Producer<E>>(producer));
    if (found == producers_.end()) return;
    producer->manual_unsubscribe(this);
    producers_.erase(found);
  }

 private:
  std::set<std::weak_ptr<Producer<E>>, std::owner_less<std::weak_ptr<Producer<E>>>> producers_;
  std::mutex mutex_;
};

}  // namespace vurov
