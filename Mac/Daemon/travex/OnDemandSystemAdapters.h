#pragma once
// This computer's network adapters for the peer layer, watched only once asked: until
// start() the list is empty and no thread runs; start() opens the system's watch
// (net::SystemAdapters) on a serial queue of its own, "travex-adapters", and from then on
// this list follows the system's, its observers told of each change on that queue's
// thread. A watch that cannot be opened is logged and the list stays empty.
//
// start() and the destructor are called on one thread (the agent's main thread).

#include <memory>

#include "Platform/net/Adapters.h"

namespace net {
class SystemAdapters;
}
namespace runloop {
class SerialQueue;
}

class OnDemandSystemAdapters final : public net::Adapters {
 public:
  OnDemandSystemAdapters();
  ~OnDemandSystemAdapters() override;
  OnDemandSystemAdapters(const OnDemandSystemAdapters&) = delete;
  OnDemandSystemAdapters& operator=(const OnDemandSystemAdapters&) = delete;

  // Later calls do nothing.
  void start();
  bool started() const { return queue_ != nullptr; }

 private:
  class Relay;
  void mirror();

  std::unique_ptr<runloop::SerialQueue> queue_;
  std::shared_ptr<net::SystemAdapters> system_;
  std::shared_ptr<Relay> relay_;
};
