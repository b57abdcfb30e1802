#pragma once
// A simulated hub: a Vextor 2.0 device that reaches further devices, its accessories, by
// a one-byte index over its own link. The hub's own requests (device index 0xFF) are
// answered by the hub's model; a request under an accessory's index goes to that
// accessory's model as if on a link of its own, and its answer comes back under the index.
//
//   request under index i          answer
//   accessory i, link up            the accessory's answer, byte 1 = i (none if it has no model)
//   accessory i, link down          error reply 0x10 i 0x8F <byte 2> <byte 3> 0x04 (connect failed)
//   no accessory at i               error reply 0x10 i 0x8F <byte 2> <byte 3> 0x08 (unknown device)
//
// Serving the hub's model (SimulatedDevice) serves the accessories too: the hub installs
// itself as the model's request hook. The table may be changed from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Simulator/VextorDevice.h"

namespace sim {

class AccessoryHub {
 public:
  struct Accessory {
    uint16_t productId = 0;
    std::string name;
    uint32_t maxPacketSize = 20;
    bool linkUp = true;
    // The accessory's Vextor 2.0 device; null for one that answers nothing.
    std::shared_ptr<VextorDevice> device;
  };

  // Takes `hub` as the hub's own device and routes its accessories' requests through it.
  explicit AccessoryHub(std::shared_ptr<VextorDevice> hub);

  std::shared_ptr<VextorDevice> model() const { return hub_; }

  // Indexes 1 to 0xFE; false for 0 and 0xFF, which carry no accessory.
  bool attach(uint8_t index, Accessory accessory);
  void detach(uint8_t index);
  void setLinkUp(uint8_t index, bool up);
  std::optional<Accessory> accessory(uint8_t index) const;
  // The indexes that hold an accessory, ascending.
  std::vector<uint8_t> indexes() const;

  // The answer to one host report under an accessory's index; nullopt for the hub's own
  // reports (index 0xFF) and for reports that are no Vextor request.
  std::optional<Bytes> route(std::span<const uint8_t> request);
  // A report that the accessory at `index` sends by itself, as it leaves the hub.
  static Bytes fromAccessory(uint8_t index, Bytes report);
  // The requests that reached the accessory at `index`, as the hub received them.
  std::vector<Bytes> received(uint8_t index) const;

  struct State;

 private:
  std::shared_ptr<VextorDevice> hub_;
  std::shared_ptr<State> state_;
};

}  // namespace sim
