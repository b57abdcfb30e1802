#pragma once
// The source side of the core library's events. E is an events interface: a class whose
// virtual operations are the callbacks, each with an empty default body. An event source
// derives from Producer<E> and raises an event with Produce, handing it a function that
// calls one callback on an E*:
//
//   Produce([app](IApplicationMonitor::Events* e) { e->OnApplicationCreated(app); });
//
// Subscribers are held as plain pointers, ordered by address, and receive each event in
// that order on the producing thread, with no lock held: a callback may subscribe or
// unsubscribe itself or others. A subscriber removed while another thread's Produce is
// delivering may still get that one event. A listener that subscribes with
// ManualSubscribe unsubscribes itself before it goes (Subscriber<E> does so on its own).

#include <functional>
#include <mutex>
#include <set>

namespace corvane {

template <typename E>
class Producer {
 public:
  virtual ~Producer() = default;

  // Calls `event` once per subscriber. An exception from a callback ends the delivery.
  virtual void Produce(const std::function<void(E*)>& event) {
    std::set<E*> subscribers;
    {
      std::lock_guard lock(mutex_);
      subscribers = subscribers_;
    }
    for (E* subscriber : subscribers) event(subscriber);
  }

  // Asked before a subscriber is added; false refuses it.
  virtual bool OnSubscribe(E*) { return true; }
  // Told after a subscriber was added (under the lock) and after one was removed.
  virtual void OnSubscriptionAdded(E*) {}
  virtual void OnUnsubscribe(E*) {}

  // True when `subscriber` is (or already was) subscribed, false when refused.
  virtual bool ManualSubscribe(E* subscriber) {
    {
      std::lock_guard lock(mutex_);
      if (subscribers_.count(subscriber)) return true;
    }
    if (!OnSubscribe(subscriber)) return false;
    std::lock_guard lock(mutex_);
    subscribers_.insert(subscriber);
    OnSubscriptionAdded(subscriber);
    return true;
  }

  virtual void ManualUnsubscribe(E* subscriber) {
    {
      std::lock_guard lock(mutex_);
      if (!subscribers_.erase(subscriber)) return;
    }
    OnUnsubscribe(subscriber);
  }

 private:
  std::set<E*> subscribers_;
  std::recursive_mutex mutex_;
};

}  // namespace corvane
