#pragma once
// A device paired to a simulated receiver as corv-sim-receiver serves it: a Vextor 2.0
// device (a mouse, a keyboard or a touchpad) with what a host reads to know it and divert
// its controls --
//   0x0003 firmware information, with a unit id and serial number of its own (made from
//          the product id and the slot, so that two devices are never taken for one),
//   0x0005 name and type, the name given, the type of its kind,
//   0x1B04 special keys: middle (0x52), back (0x53), forward (0x56) and a wheel-mode
//          button (0x5B), all divertable,
//   0x1D4B wireless status,
//   0x6501 gestures, for a touchpad: its touch surface (every gesture disabled).
// The special keys' state is kept so that presses can be played to the host; the device
// can be made busy for a number of requests.
//
// A supported model (Simulator/SupportedModels.h) pairs with that model's features in place
// of these, the wireless status after them, and, for a keyboard, Fn inversion per host
// (0x40A3) whose Fn-lock key can be pressed. A mouse can be given a Pivex wheel (0x2110,
// 0x2111 or both over one ratchet record) whose answers a test tells (PivexAnswers.h).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Simulator/FnInversionFeatures.h"
#include "Simulator/HostSharedDevice.h"
#include "Simulator/PivexAnswers.h"
#include "Simulator/PivexFeatures.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/DivertedControlsFeature.h"
#include "Simulator/SupportedModels.h"

namespace sim {

enum class PairedDeviceKind { kMouse, kKeyboard, kTouchpad };

// A device that is busy changing its controls: it answers Busy (8) to each of its next
// requests to the special-keys feature (where a host's setup writes) while any of the set
// number is left. Shared by the device's request hook and whoever sets it; any thread.
class BusyAnswers {
 public:
  // anyFeature: Busy to requests to any feature but the root, not only the special keys.
  void answerNext(unsigned count, bool anyFeature = false) {
    anyFeature_ = anyFeature;
    left_ = count;
  }
  unsigned left() const { return left_; }
  bool anyFeature() const { return anyFeature_; }
  // Takes one answer when any is left.
  bool take() {
    for (unsigned left = left_; left > 0;)
      if (left_.compare_exchange_weak(left, left - 1)) return true;
    return false;
  }

 private:
  std::atomic<unsigned> left_{0};
  std::atomic<bool> anyFeature_{false};
};

struct PairedDeviceModel {
  SimulatedReceiver::PairedDevice paired;  // paired.device is the Vextor 2.0 device
  std::shared_ptr<SpecialKeysState> keys;
  std::shared_ptr<Guarded<FnInversionState>> fnInversion;  // keyboards of the supported models
  std::shared_ptr<Guarded<uint8_t>> locks;  // keyboards: the lock keys' states (0x4220; 0x02 caps lock)
  std::shared_ptr<BusyAnswers> busy;
  // A device on several computers' receivers (corv-sim-receiver --hosts): its host slots.
  std::shared_ptr<HostSharedDevice> hostShared;
  // The firmware information of a supported model (its variant, the extended model id).
  std::shared_ptr<FirmwareInfoState> firmware;
  // The high-resolution wheel of a supported model that has one.
  std::shared_ptr<Guarded<HiResWheelState>> hiResWheel;
  // The thumbwheel and the dial of a supported model that has them.
  std::shared_ptr<Guarded<ThumbwheelState>> thumbwheel;
  std::shared_ptr<Guarded<DialState>> dial;
  // The LED control of a supported model that has it.
  std::shared_ptr<Guarded<Leds>> leds;
  // The Pivex wheel given with givePivexWheel, and how its features answer.
  std::shared_ptr<Guarded<PivexState>> pivex;
  std::shared_ptr<PivexAnswers> pivexAnswers;
};

// Gives the device in the slot a Pivex wheel, in ratchet: 0x2110 and/or 0x2111 over one
// ratchet record, answering as its PivexAnswers are told (at once until then). Before the
// device is served.
void givePivexWheel(PairedDeviceModel& model, unsigned slot, bool pivex, bool withTorque);

// The unit id a device of this product in this slot reports.
uint32_t pairedDeviceUnitId(unsigned slot, uint16_t productId);

PairedDeviceModel pairedDeviceModel(unsigned slot, uint16_t productId, std::string name, PairedDeviceKind kind,
                                    bool linkUp = true);

// A supported model paired in a slot; its name is the model's simulated one when `name` is
// empty.
PairedDeviceModel pairedSupportedModel(unsigned slot, const SupportedModel& model, std::string name,
                                       bool linkUp = true);

}  // namespace sim
