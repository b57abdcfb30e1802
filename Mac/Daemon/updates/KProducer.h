#pragma once
// Publishing events of the interface E to subscribers: each event is a callback called
// once per subscriber. A subscriber is called inside produce (direct delivery) unless it
// asks for queued delivery and the producer allows it; then its own worker runs it.
// The producer does not own its subscribers; it owns their queues. No lock: subscribe,
// unsubscribe and produce on one thread.

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Mac/Daemon/updates/KProducerQueue.h"

namespace Corvane::KDeviceMgr {

// 0 asks for queued delivery, any other value for direct delivery.
enum Delivery : int { kDeliveryQueued = 0, kDeliveryDirect = 1 };

template <class E>
class KProducer {
 public:
  explicit KProducer(bool queuedDeliveryAllowed = false) : queuedDeliveryAllowed_(queuedDeliveryAllowed) {}
  virtual ~KProducer() = default;
  KProducer(const KProducer&) = delete;
  KProducer& operator=(const KProducer&) = delete;

  virtual bool manual_subscribe(E* subscriber, Delivery delivery) {
    if (delivery == kDeliveryQueued && queuedDeliveryAllowed_) {
      if (queued_.count(subscriber)) return true;
      if (!on_subscribe(subscriber)) return false;
      queued_.emplace(subscriber, std::make_shared<KProducerQueue>());
      return true;
    }
    if (direct_.count(subscriber)) return true;
    if (!on_subscribe(subscriber)) return false;
    direct_.insert(subscriber);
    return true;
  }

  virtual void manual_unsubscribe(E* subscriber) {
    if (auto queued = queued_.find(subscriber); queued != queued_.end()) {
      queued->second->stop();
      queued_.erase(queued);
      on_unsubscribe(subscriber);
    } else if (direct_.erase(subscriber)) {
      on_unsubscribe(subscriber);
    }
  }

  virtual void produce(const std::function<void(E*)>& callback) {
    for (auto& [subscriber, queue] : queued_) {
      std::shared_ptr<KProducerQueue> kept = queue;
      kept->enqueue_event([callback, subscriber = subscriber] { callback(subscriber); });
    }
    // A copy: a subscriber may leave while it is called.
    const std::set<E*> direct = direct_;
    for (E* subscriber : direct) callback(subscriber);
  }

 protected:
  virtual bool on_subscribe(E*) { return true; }
  virtual void on_unsubscribe(E*) {}

 private:
  std::set<E*> direct_;
  std::map<E*, std::shared_ptr<KProducerQueue>> queued_;
  bool queuedDeliveryAllowed_;
};

}  // namespace Corvane::KDeviceMgr
