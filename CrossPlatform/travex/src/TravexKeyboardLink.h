#pragma once
// The keyboard link of one mouse (ITravexKeyboardLink): the linked keyboard is the one the
// configuration's global settings name (linked_keyboard_device_id, linked_keyboard_unit_id;
// model id 0: none), and its channel for a host is the one listed for it in that host's
// entry (keyboards_device_info). Host-switch requests go to the link's host-switch
// subscribers, magnet changes to its magnet subscribers.
//
// Runs on the main thread, as the mouse's implementation does.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/src/ITravexKeyboardLink.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMagnet.h"

namespace corvane::travex {

inline constexpr const char* kKeyboardLinkTag = "TravexKeyboardLink";

class TravexKeyboardLink : public ITravexKeyboardLink,
                           public Producer<ITravexKeyboardLink::HostSwitchEvents>,
                           public Producer<ITravexKeyboardLink::HostSwitchMagnetEvents> {
 public:
  // How long the link lets the keyboard settle after the magnet is set, before it asks for
  // the switch.
  static constexpr std::chrono::microseconds kSwitchPause{50'000};
  using Pause = std::function<void(std::chrono::microseconds)>;

  // `channel`: the mouse's channel to this computer.
  TravexKeyboardLink(TravexDeviceConfiguration configuration, std::uint32_t deviceId, std::uint32_t unitId,
                     std::uint32_t channel);

  void OnTravexConfigurationChange(const TravexDeviceConfiguration& configuration) override;
  bool OnHostSwitch(std::uint32_t mouseHostIndex) override;
  bool OnKeyboardConnect(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex) override;
  void OnHostSwitchMagnetChange(int origin, int destination, bool enable) override;

  void EnableHostSwitchMagnet(std::int32_t mouseChannel, bool enable, bool informHosts);
  // Asks the host-switch subscribers to switch the keyboard; true when one did.
  bool SetKeyboardHost(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t channel);
  bool IsKeyboardLinked(std::uint32_t& deviceId, std::uint32_t* unitId = nullptr) const;
  bool IsHotKeyEnabledForTravex() const;

  const TravexHostSwitchMagnet& Magnet() const { return m_magnet; }
  // Tests pause on a clock of their own.
  void SetPause(Pause pause) { m_pause = std::move(pause); }

 private:
  struct LinkedKeyboard {
    std::int32_t channel;
    std::uint32_t deviceId;
    std::uint32_t unitId;
  };
  struct LinkData {
    std::uint32_t keyboardDeviceId = 0;
    std::uint32_t keyboardUnitId = 0;
    bool controlKey = false;
    // Per mouse channel, the keyboards of the computer behind it.
    std::map<std::int32_t, std::vector<LinkedKeyboard>> keyboards;
  };

  // The entry of keyboard (deviceId, unitId) among the keyboards behind `mouseChannel`.
  std::optional<LinkedKeyboard> KeyboardBehind(std::int32_t mouseChannel, std::uint32_t deviceId,
                                               std::uint32_t unitId) const;
  bool HasLinkedKeyboard() const { return m_link && m_link->keyboardDeviceId != 0; }

  std::uint32_t m_deviceId;
  std::uint32_t m_unitId;
  std::int32_t m_channel;
  TravexHostSwitchMagnet m_magnet;
  std::optional<LinkData> m_link;
  Pause m_pause;
};

}  // namespace corvane::travex
