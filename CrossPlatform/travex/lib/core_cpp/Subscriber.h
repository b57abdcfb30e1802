#pragma once
// The listening side of the core library's events (see Producer.h): a listener derives
// from Subscriber<E>, overrides the callbacks of E it cares about and subscribes to one or
// more sources, each a shared object that derives from Producer<E>. It is unsubscribed
// from every source that still lives when it is destroyed.
//
// Subscribe, Unsubscribe and the destruction of one subscriber happen on one thread.

#include <exception>
#include <memory>
#include <set>
#include <type_traits>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"

namespace corvane {

template <typename E>
class Subscriber : public E {
 public:
  Subscriber() = default;
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  ~Subscriber() override {
    try {
      for (const auto& weak : producers_)
        if (auto producer = weak.lock()) producer->ManualUnsubscribe(this);
    } catch (...) {
      std::terminate();
    }
  }

  // False for an empty source, one that is no producer of E, or a refused subscription.
  // Subscribing twice keeps one subscription and answers true.
  template <typename Source>
  bool Subscribe(const std::shared_ptr<Source>& source) {
    auto producer = producerOf(source);
    if (!producer) return false;
    if (producers_.count(producer)) return true;
    if (!producer->ManualSubscribe(this)) return false;
    producers_.insert(producer);
    return true;
  }

  template <typename Source>
  void Unsubscribe(const std::shared_ptr<Source>& source) {
    auto producer = producerOf(source);
    if (!producer) return;
    auto found = producers_.find(producer);
    if (found == producers_.end()) return;
    producer->ManualUnsubscribe(this);
    producers_.erase(found);
  }

 private:
  template <typename Source>
  static std::shared_ptr<Producer<E>> producerOf(const std::shared_ptr<Source>& source) {
    if (!source) return nullptr;
    if constexpr (std::is_base_of_v<Producer<E>, Source>)
      return std::static_pointer_cast<Producer<E>>(source);
    else
      return std::dynamic_pointer_cast<Producer<E>>(source);
  }

  // One weak reference per source, ordered by the source's owner.
  std::set<std::weak_ptr<Producer<E>>, std::owner_less<>> producers_;
};

}  // namespace corvane
