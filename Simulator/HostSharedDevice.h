#pragma once
// A multi-host device paired with the receivers of several computers, one receiver per
// host slot (the channel on which that computer knows it): it is on one receiver at a time,
// the one of its current host. A change of host -- the host's change-host request (0x1814
// function 1) or the device's own channel button -- takes its link down on the receiver it
// leaves and up on the one of the new host, and each receiver tells its host with a
// connection notification.
//
// The receivers and their report senders live on one run loop; a switch requested from any
// thread is carried out on it, after the answer to the request has gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/runloop/RunLoop.h"
#include "Simulator/Guarded.h"
#include "Simulator/HostFeatures.h"
#include "Simulator/SimulatedReceiver.h"

namespace sim {

class HostSharedDevice {
 public:
  // Sends reports of a receiver's own to its host.
  using Sender = std::function<void(std::vector<Bytes>)>;

  HostSharedDevice(runloop::RunLoop& loop, std::shared_ptr<Guarded<HostSlots>> hosts);
  ~HostSharedDevice();
  HostSharedDevice(const HostSharedDevice&) = delete;
  HostSharedDevice& operator=(const HostSharedDevice&) = delete;

  // The receiver of host slot `host`, with the device paired in its slot `slot`: the host
  // slot counts as paired, and the link is up only while `host` is the current host.
  void addChannel(uint8_t host, std::shared_ptr<SimulatedReceiver> receiver, unsigned slot, Sender send);

  // For changeHostFeature: a switch the device's feature carried out, any thread.
  std::function<void(uint8_t)> switchObserver() const;

  // The device's channel button: it becomes the current host's and moves (on the loop);
  // false for a host beyond its slots.
  bool switchTo(uint8_t host);
  uint8_t currentHost() const;
  // While held, the device leaves a host at once but reaches the next one only once the
  // hold ends, as a device slow to connect does.
  void holdArrivals(bool hold);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sim
