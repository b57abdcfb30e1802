#include "CrossPlatform/travex/src/TravexKeyboardLink.h"

#include <utility>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

TravexKeyboardLink::TravexKeyboardLink(TravexDeviceConfiguration configuration, std::uint32_t deviceId,
                                       std::uint32_t unitId, std::uint32_t currentHostIndex)
    : m_configuration(std::move(configuration)),
      m_deviceId(deviceId),
      m_unitId(unitId),
      m_currentHostIndex(currentHostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexKeyboardLink::TravexKeyboardLink() - mouse PID = 0x%08x, unitID = 0x%08x, current host = %d",
               m_deviceId, m_unitId, static_cast<int>(m_currentHostIndex));
}

void TravexKeyboardLink::OnTravexConfigurationChange(const TravexDeviceConfiguration& configuration) {
  m_configuration = configuration;
}

std::optional<KeyboardInfo> TravexKeyboardLink::LinkedKeyboardOn(std::uint32_t hostIndex) const {
  const TravexGlobalSettings& global = m_configuration.global_settings;
  if (global.linked_keyboard_device_id == 0) return std::nullopt;
  const auto host = m_configuration.hostsinfos.find(hostIndex);
  if (host == m_configuration.hostsinfos.end()) return std::nullopt;
  for (const KeyboardInfo& keyboard : host->second.keyboards_device_info)
    if (keyboard.device_id == global.linked_keyboard_device_id && keyboard.unit_id == global.linked_keyboard_unit_id)
      return keyboard;
  return std::nullopt;
}

bool TravexKeyboardLink::OnHostSwitch(std::uint32_t mouseHostIndex) {
  const std::optional<KeyboardInfo> keyboard = LinkedKeyboardOn(mouseHostIndex);
  if (!keyboard) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] TravexKeyboardLink::OnHostSwitch(%d) - no keyboard linked to mouse PID = 0x%08x for that host",
                 static_cast<int>(mouseHostIndex), m_deviceId);
    return false;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexKeyboardLink::OnHostSwitch(%d) - switching keyboard PID = 0x%08x, unitID = 0x%08x to its "
               "host %d",
               static_cast<int>(mouseHostIndex), keyboard->device_id, keyboard->unit_id, keyboard->host_index);
  auto switched = std::make_shared<bool>(false);
  Produce([&](HostSwitchEvents* events) {
    events->OnKeyboardHostSwitch(keyboard->device_id, keyboard->unit_id, keyboard->host_index, switched);
  });
  return *switched;
}

void TravexKeyboardLink::OnKeyboardConnect(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] TravexKeyboardLink::OnKeyboardConnect() - keyboard PID = 0x%08x, unitID = 0x%08x on its host %d%s",
               deviceId, unitId, hostIndex,
               deviceId == m_configuration.global_settings.linked_keyboard_device_id &&
                       unitId == m_configuration.global_settings.linked_keyboard_unit_id
                   ? " (the linked keyboard)"
                   : "");
}

void TravexKeyboardLink::OnHostSwitchMagnetChange(int origin, int destination, bool enable) {
  if (enable)
    m_magnet = TravexHostSwitchMagnet{origin, destination};
  else
    m_magnet.reset();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexKeyboardLink::OnHostSwitchMagnetChange() - magnet %s %s",
               ToString(TravexHostSwitchMagnet{origin, destination}).c_str(), enable ? "enabled" : "disabled");
}

}  // namespace corvane::travex
