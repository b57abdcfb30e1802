#pragma once
// The keyboard link of one mouse (ITravexKeyboardLink): the linked keyboard is the one the
// configuration's global settings name (linked_keyboard_device_id, linked_keyboard_unit_id;
// model id 0: none), and its channel for a host is the one listed for it in that host's
// entry (keyboards_device_info). Host-switch requests go to the link's subscribers.
//
// Runs on the main thread, as the mouse's implementation does.

#include <cstdint>
#include <optional>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/src/ITravexKeyboardLink.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMagnet.h"

namespace corvane::travex {

class TravexKeyboardLink : public ITravexKeyboardLink, public Producer<ITravexKeyboardLink::HostSwitchEvents> {
 public:
  TravexKeyboardLink(TravexDeviceConfiguration configuration, std::uint32_t deviceId, std::uint32_t unitId,
                     std::uint32_t currentHostIndex);

  void OnTravexConfigurationChange(const TravexDeviceConfiguration& configuration) override;
  bool OnHostSwitch(std::uint32_t mouseHostIndex) override;
  void OnKeyboardConnect(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex) override;
  void OnHostSwitchMagnetChange(int origin, int destination, bool enable) override;

  // The magnet another computer set for the keyboard, until it is switched off.
  const std::optional<TravexHostSwitchMagnet>& Magnet() const { return m_magnet; }

 private:
  // The linked keyboard's record in the entry of `hostIndex`, or nothing.
  std::optional<KeyboardInfo> LinkedKeyboardOn(std::uint32_t hostIndex) const;

  TravexDeviceConfiguration m_configuration;
  std::uint32_t m_deviceId;
  std::uint32_t m_unitId;
  std::uint32_t m_currentHostIndex;
  std::optional<TravexHostSwitchMagnet> m_magnet;
};

}  // namespace corvane::travex
