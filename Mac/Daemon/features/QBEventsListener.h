#pragma once
// The bridge between a library feature's events and an agent feature implementation: a
// listener subscribes to the feature's producer and forwards every callback to its target
// (an interface the implementation realises). The listener never owns its target; the
// implementation owns the listener alone, so the listener dies with it.
//
// Callbacks run on the main run loop: the subscription's executor is the main-thread
// executor wrapped in a weak executor bound to the listener, so an event still queued
// when the listener is destroyed reaches nothing.
//
//   struct QB1234EventsProtocol { virtual void onThing(int) = 0; };
//   class QB1234EventsListener
//       : public QBEventsListener<vurov::IIFeature1234Thing::Report, QB1234EventsProtocol> {
//     using QBEventsListener::QBEventsListener;
//     void onThing(int value) override { forward([&](auto& t) { t.onThing(value); }); }
//   };

#include <memory>

#include "CrossPlatform/vurov/Source/Publication.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

template <class Event, class Target>
class QBEventsListener : public vurov::Subscriber<Event> {
 public:
  using EventType = Event;
  explicit QBEventsListener(Target* target) : target_(target) {}

 protected:
  // Calls `call` with the target; nothing when there is none.
  template <class Call>
  void forward(Call&& call) {
    if (target_) call(*target_);
  }

 private:
  Target* target_;
};

// Subscribes `listener` to `producer` with `mainThread` (the main-thread executor of the
// device object's services) behind a weak executor bound to the listener. A subscription
// still in place is left as it is.
template <class Listener>
void subscribeOnMainThread(const pauseable_safe_executor& mainThread, const std::shared_ptr<Listener>& listener,
                           const std::shared_ptr<vurov::Producer<typename Listener::EventType>>& producer) {
  if (!listener || !producer) return;
  vurov::weak_executor executor(mainThread, std::weak_ptr<void>(listener));
  listener->subscribe(producer, executor);
}

// The frame of an implementation that listens to its feature's events. The feature
// interface must publish Listener::EventType; Derived realises the target interface.
template <class Derived, class FeatureInterface, class Listener, class Target,
          class Base = QBFeatureImplementationProtocol>
class QBListeningFeatureImplementationFrame : public QBFeatureImplementationFrame<Derived, FeatureInterface, Base> {
  using Frame = QBFeatureImplementationFrame<Derived, FeatureInterface, Base>;

 public:
  explicit QBListeningFeatureImplementationFrame(FeatureDeviceServices& device) : Frame(device) {}

 protected:
  // The connection step: subscribes again to a feature already held, or looks the feature
  // up and subscribes. False when the device has no such feature.
  bool subscribeListener() {
    if (!this->lookUpFeature()) return false;
    // Made at the first connection, once the implementation is whole: the listener holds
    // the implementation as its target, which it is not yet while the frame is built.
    if (!listener_) listener_ = std::make_shared<Listener>(static_cast<Target*>(static_cast<Derived*>(this)));
    subscribeOnMainThread(this->featureDevice().featureServices().mainThreadExecutor(), listener_, producer());
    return true;
  }
  // The disconnection step: unsubscribes, keeping the handle for the next connection.
  void unsubscribeListener() {
    if (!listener_) return;
    if (auto events = producer()) listener_->unsubscribe(events);
  }
  const std::shared_ptr<Listener>& listener() const { return listener_; }

 private:
  std::shared_ptr<vurov::Producer<typename Listener::EventType>> producer() const {
    return std::dynamic_pointer_cast<vurov::Producer<typename Listener::EventType>>(this->feature());
  }

  // Declared last: released first, before the feature handle.
  std::shared_ptr<Listener> listener_;
};
