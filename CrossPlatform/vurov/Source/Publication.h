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
#include <utility>
#include <vector>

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
      publish_subscriptions();
    }
    on_subscribe(subscriber);
  }

  virtual void manual_unsubscribe(E* subscriber) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (subscriptions_.erase(subscriber) == 0) return;
      publish_subscriptions();
    }
    on_unsubscribe(subscriber);
  }

  // Publishes one event: `deliver` is called with each subscriber, as a job named `name`
  // on that subscriber's executor. A delivery its executor refuses is dropped.
  //
  // All deliveries of one event share the one callable, read-only, and may call it on
  // several threads at once: it holds the event's data and must not change it. A
  // subscriber on the immediate executor is called at once, without a job being built.
  virtual void produce(std::function<void(E*)> deliver, std::string name) {
    std::shared_ptr<const subscription_list> subscriptions;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      subscriptions = published_;
    }
    if (!subscriptions) return;
    const std::function<void(E*)>* callable = &deliver;
    std::shared_ptr<const std::function<void(E*)>> shared;
    for (const auto& [subscriber, exec] : *subscriptions) {
      if (exec.runs_at_once()) {
        auto at_once = [callable, subscriber = subscriber] { dropping_refusals([&] { (*callable)(subscriber); }); };
        run_at_once(name, at_once);
        continue;
      }
      if (!shared) {
        shared = std::make_shared<const std::function<void(E*)>>(std::move(deliver));
        callable = shared.get();
      }
      auto inv = job::invoker::create();
      job delivery(
          [shared, subscriber = subscriber, inv] {
            dropping_refusals([&] { inv->run([&] { (*shared)(subscriber); }); });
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
  using subscription_list = std::vector<std::pair<E*, executor>>;

  // Runs one delivery; a refusal (the executor stopped or its owner gone) and a library
  // error thrown by the callback are dropped, anything else passes on.
  template <class Delivery>
  static void dropping_refusals(Delivery&& delivery) {
    try {
      delivery();
    } catch (const executor_error&) {
    } catch (const VurovException&) {
    }
  }

  // Called under the mutex after every change: publishing reads the subscriptions as one
  // list, shared and never changed, in ascending order of the subscribers' addresses.
  void publish_subscriptions() {
    if (subscriptions_.empty()) {
      published_.reset();
      return;
    }
    published_ = std::make_shared<const subscription_list>(subscriptions_.begin(), subscriptions_.end());
  }

  std::map<E*, executor> subscriptions_;
  std::shared_ptr<const subscription_list> published_;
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
