#include "Simulator/HostSharedDevice.h"

#include <mutex>

namespace sim {

struct HostSharedDevice::State {
  struct Channel {
    uint8_t host;
    std::shared_ptr<SimulatedReceiver> receiver;
    unsigned slot;
    Sender send;
  };

  State(runloop::RunLoop& l, std::shared_ptr<Guarded<HostSlots>> h) : loop(l), hosts(std::move(h)) {}

  // On the loop: every receiver's link as the current host says, each change told.
  void follow() {
    const uint8_t current = hosts->get().current;
    std::vector<Channel> all;
    bool holding = false;
    {
      std::lock_guard lock(mutex);
      all = channels;
      holding = holdArrivals;
    }
    // The receiver left goes first, as the device drops one link before it takes the next.
    for (bool arriving : {false, true}) {
      for (const Channel& c : all) {
        const bool up = c.host == current;
        if (up != arriving || (arriving && holding)) continue;
        const auto paired = c.receiver->slot(c.slot);
        if (!paired || paired->linkUp == up) continue;
        c.receiver->setLinkUp(c.slot, up);
        if (c.send) c.send({c.receiver->connectionNotification(c.slot)});
      }
    }
  }

  static void post(const std::weak_ptr<State>& weak) {
    auto self = weak.lock();
    if (!self) return;
    self->loop.perform([weak] {
      if (auto alive = weak.lock()) alive->follow();
    });
  }

  runloop::RunLoop& loop;
  std::shared_ptr<Guarded<HostSlots>> hosts;
  std::mutex mutex;  // guards channels and holdArrivals
  std::vector<Channel> channels;
  bool holdArrivals = false;
};

HostSharedDevice::HostSharedDevice(runloop::RunLoop& loop, std::shared_ptr<Guarded<HostSlots>> hosts)
    : state_(std::make_shared<State>(loop, std::move(hosts))) {}

HostSharedDevice::~HostSharedDevice() = default;

void HostSharedDevice::addChannel(uint8_t host, std::shared_ptr<SimulatedReceiver> receiver, unsigned slot,
                                  Sender send) {
  const bool current = state_->hosts->change([host](HostSlots& h) {
    if (h.slots.size() <= host) h.slots.resize(host + 1u);
    h.slots[host].status = 1;
    return h.current == host;
  });
  receiver->setLinkUp(slot, current);
  std::lock_guard lock(state_->mutex);
  state_->channels.push_back({host, std::move(receiver), slot, std::move(send)});
}

std::function<void(uint8_t)> HostSharedDevice::switchObserver() const {
  std::weak_ptr<State> weak = state_;
  return [weak](uint8_t) { State::post(weak); };
}

bool HostSharedDevice::switchTo(uint8_t host) {
  const bool known = state_->hosts->change([host](HostSlots& h) {
    if (host >= h.slots.size()) return false;
    h.current = host;
    return true;
  });
  if (known) State::post(state_);
  return known;
}

void HostSharedDevice::holdArrivals(bool hold) {
  {
    std::lock_guard lock(state_->mutex);
    state_->holdArrivals = hold;
  }
  if (!hold) State::post(state_);
}

uint8_t HostSharedDevice::currentHost() const { return state_->hosts->get().current; }

}  // namespace sim
