#pragma once
// The link between one mouse and the keyboard that follows it to other computers: it knows
// from the mouse's configuration which keyboard is linked and on which of its own channels
// that keyboard is paired with each of the mouse's hosts, and asks its host-switch
// subscribers (the mouse's adapter) to switch the keyboard when the mouse switches. A
// switch that fails leaves a magnet, which draws the keyboard on when it connects; every
// change of the magnet goes to its magnet subscribers (the facade, which tells the other
// computers).

#include <cstdint>
#include <memory>

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

namespace corvane::travex {

class ITravexKeyboardLink {
 public:
  class HostSwitchEvents {
   public:
    virtual ~HostSwitchEvents() = default;
    // Switch the keyboard (model id, unit id) to its channel `keyboardHostIndex`; a
    // subscriber stores whether it did in `result` when there is one.
    virtual void OnKeyboardHostSwitch(std::uint32_t /*deviceId*/, std::uint32_t /*unitId*/,
                                      std::int32_t /*keyboardHostIndex*/, std::shared_ptr<bool> /*result*/) {}
  };

  class HostSwitchMagnetEvents {
   public:
    virtual ~HostSwitchMagnetEvents() = default;
    // The magnet of the mouse (model id, unit id) changed: the other computers are told.
    virtual void OnHostSwitchMagnetChange(std::uint32_t /*deviceId*/, std::uint32_t /*unitId*/,
                                          std::int32_t /*originChannel*/, std::int32_t /*desiredChannel*/,
                                          bool /*enable*/) {}
  };

  virtual ~ITravexKeyboardLink() = default;

  // The mouse's configuration as it now stands.
  virtual void OnTravexConfigurationChange(const TravexDeviceConfiguration& configuration) = 0;
  // The mouse switches to `mouseHostIndex`: true when the linked keyboard was switched too.
  virtual bool OnHostSwitch(std::uint32_t mouseHostIndex) = 0;
  // A keyboard connected to this computer on its channel `hostIndex`: true when the magnet
  // drew it on to the mouse's computer.
  virtual bool OnKeyboardConnect(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex) = 0;
  // Another computer's magnet change for this mouse's keyboard.
  virtual void OnHostSwitchMagnetChange(int origin, int destination, bool enable) = 0;
};

}  // namespace corvane::travex
