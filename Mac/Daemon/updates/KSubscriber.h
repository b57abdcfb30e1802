#pragma once
// Receiving events of the interface E from objects that carry a KProducer over E. The
// subscriber keeps weak references that share ownership with those objects, so it never
// keeps one alive, and leaves every producer still there when it is destroyed.

#include <memory>
#include <set>

#include "Mac/Daemon/updates/KProducer.h"

namespace Corvane::KDeviceMgr {

template <class E>
class KSubscriber : public E {
 public:
  KSubscriber() = default;
  KSubscriber(const KSubscriber&) = delete;
  KSubscriber& operator=(const KSubscriber&) = delete;
  ~KSubscriber() override {
    for (const auto& weak : producers_)
      if (auto producer = weak.lock()) producer->manual_unsubscribe(this);
  }

  // true when subscribed (now or before) to the producer of `owner`; false for no owner,
  // an owner without a producer over E, or a producer that refuses.
  template <class Owner>
  bool subscribe(const std::shared_ptr<Owner>& owner, Delivery delivery) {
    std::shared_ptr<KProducer<E>> producer = producerOf(owner);
    if (!producer) return false;
    if (producers_.count(producer)) return true;
    if (!producer->manual_subscribe(this, delivery)) return false;
    producers_.insert(producer);
    return true;
  }

  template <class Owner>
  void unsubscribe(const std::shared_ptr<Owner>& owner) {
    std::shared_ptr<KProducer<E>> producer = producerOf(owner);
    if (!producer) return;
    auto entry = producers_.find(producer);
    if (entry == producers_.end()) return;
    producer->manual_unsubscribe(this);
    producers_.erase(entry);
  }

 private:
  // The owner's producer over E, sharing ownership with the owner; empty without one.
  template <class Owner>
  static std::shared_ptr<KProducer<E>> producerOf(const std::shared_ptr<Owner>& owner) {
    auto* producer = owner ? dynamic_cast<KProducer<E>*>(owner.get()) : nullptr;
    return producer ? std::shared_ptr<KProducer<E>>(owner, producer) : nullptr;
  }

  std::set<std::weak_ptr<KProducer<E>>, std::owner_less<std::weak_ptr<KProducer<E>>>> producers_;
};

}  // namespace Corvane::KDeviceMgr
