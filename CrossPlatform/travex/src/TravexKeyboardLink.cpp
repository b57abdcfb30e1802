#include "CrossPlatform/travex/src/TravexKeyboardLink.h"

#include <thread>
#include <utility>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

TravexKeyboardLink::TravexKeyboardLink(TravexDeviceConfiguration configuration, std::uint32_t deviceId,
                                       std::uint32_t unitId, std::uint32_t channel)
    : m_deviceId(deviceId),
      m_unitId(unitId),
      m_channel(static_cast<std::int32_t>(channel)),
      m_pause([](std::chrono::microseconds pause) { std::this_thread::sleep_for(pause); }) {
  OnTravexConfigurationChange(configuration);
}

void TravexKeyboardLink::OnTravexConfigurationChange(const TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "Updating keyboard link info");
  std::optional<LinkData> old = std::exchange(m_link, std::nullopt);
  LinkData link;
  link.keyboardDeviceId = configuration.global_settings.linked_keyboard_device_id;
  link.keyboardUnitId = configuration.global_settings.linked_keyboard_unit_id;
  link.controlKey = configuration.global_settings.ctrl_key_enabled != 0;
  for (const auto& [index, host] : configuration.hostsinfos)
    for (const KeyboardInfo& keyboard : host.keyboards_device_info)
      link.keyboards[static_cast<std::int32_t>(host.host_index)].push_back(
          {static_cast<std::int32_t>(keyboard.host_index), keyboard.device_id, keyboard.unit_id});
  m_link = std::move(link);
  if (old && old->keyboardDeviceId == m_link->keyboardDeviceId && old->keyboardUnitId == m_link->keyboardUnitId)
    return;
  EnableHostSwitchMagnet(m_channel, false, true);
}

std::optional<TravexKeyboardLink::LinkedKeyboard> TravexKeyboardLink::KeyboardBehind(std::int32_t mouseChannel,
                                                                                   std::uint32_t deviceId,
                                                                                   std::uint32_t unitId) const {
  if (!m_link) return std::nullopt;
  auto entry = m_link->keyboards.find(mouseChannel);
  if (entry == m_link->keyboards.end()) return std::nullopt;
  for (const LinkedKeyboard& keyboard : entry->second)
    if (keyboard.deviceId == deviceId && keyboard.unitId == unitId) return keyboard;
  return std::nullopt;
}

void TravexKeyboardLink::EnableHostSwitchMagnet(std::int32_t mouseChannel, bool enable, bool informHosts) {
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "mouseChannel = %d, enable = %d, informHosts = %d", mouseChannel,
               enable ? 1 : 0, informHosts ? 1 : 0);
  if (enable) {
    if (!HasLinkedKeyboard()) {
      enable = false;
    } else {
      const auto entry = m_link->keyboards.find(mouseChannel);
      if (entry != m_link->keyboards.end()) {
        for (const LinkedKeyboard& keyboard : entry->second) {
          if (keyboard.deviceId != m_link->keyboardDeviceId || keyboard.unitId != m_link->keyboardUnitId ||
              keyboard.channel == -1)
            continue;
          if (m_magnet.originChannel == -1) m_magnet.originChannel = m_channel;
          m_magnet.desiredChannel = mouseChannel;
          TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "m_hostSwitchMagnet = %s", ToString(m_magnet).c_str());
          break;
        }
      }
    }
  }
  if (informHosts) {
    const TravexHostSwitchMagnet magnet = m_magnet;
    Producer<HostSwitchMagnetEvents>::Produce([&](HostSwitchMagnetEvents* events) {
      events->OnHostSwitchMagnetChange(m_deviceId, m_unitId, magnet.originChannel, magnet.desiredChannel, enable);
    });
  }
  if (!enable) {
    m_magnet = {};
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "Travex Host Switch Magnet has been disabled");
  }
}

bool TravexKeyboardLink::OnHostSwitch(std::uint32_t mouseHostIndex) {
  const auto target = static_cast<std::int32_t>(mouseHostIndex);
  if (target == m_channel) {
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "No Keyboard host switch will be performed. m_channel == toMouseChannel");
    return false;
  }
  if (!HasLinkedKeyboard()) {
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
                 "Could not find any linked keyboards... skipping hostswitch on keyboard...");
    return false;
  }
  const std::optional<LinkedKeyboard> keyboard = KeyboardBehind(target, m_link->keyboardDeviceId, m_link->keyboardUnitId);
  if (!keyboard || keyboard->channel == -1) return false;
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
               "Keyboard host switch toMouseChannel = %d, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d",
               target, keyboard->deviceId, keyboard->unitId, keyboard->channel);
  EnableHostSwitchMagnet(target, true, true);
  m_pause(kSwitchPause);
  if (!SetKeyboardHost(keyboard->deviceId, keyboard->unitId, keyboard->channel)) {
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceError,
                 "Keyboard host switch failed, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d",
                 keyboard->deviceId, keyboard->unitId, keyboard->channel);
    return false;
  }
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
               "Keyboard host switch succeeded, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d",
               keyboard->deviceId, keyboard->unitId, keyboard->channel);
  EnableHostSwitchMagnet(target, false, true);
  return true;
}

bool TravexKeyboardLink::OnKeyboardConnect(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex) {
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
               "KeyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d, m_hostSwitchMagnet = %s", deviceId, unitId,
               hostIndex, ToString(m_magnet).c_str());
  if (m_magnet.desiredChannel == -1 || !HasLinkedKeyboard() || deviceId == 0 || deviceId != m_link->keyboardDeviceId)
    return false;
  if (!KeyboardBehind(m_channel, deviceId, unitId)) return false;
  const std::int32_t desired = m_magnet.desiredChannel;
  const std::optional<LinkedKeyboard> target = KeyboardBehind(desired, deviceId, unitId);
  if (!target) return false;
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
               "Keyboard host switch toMouseChannel = %d, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = "
               "%d, targetKeyboardChannel = %d",
               desired, deviceId, unitId, hostIndex, target->channel);
  if (!SetKeyboardHost(deviceId, unitId, target->channel)) {
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceError,
                 "Keyboard host switch failed, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d", deviceId,
                 unitId, hostIndex);
    return false;
  }
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug,
               "Keyboard host switch succeeded, keyboardId = 0x%x, keyboardUnitId = 0x%x, keyboardChannel = %d", deviceId,
               unitId, hostIndex);
  EnableHostSwitchMagnet(desired, false, true);
  return true;
}

void TravexKeyboardLink::OnHostSwitchMagnetChange(int origin, int destination, bool enable) {
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "m_deviceId = 0x%x, m_unitId = 0x%x, m_channel = %d, origin = %d, enable = %d",
               m_deviceId, m_unitId, m_channel, origin, enable ? 1 : 0);
  if (!enable) {
    m_magnet = {};
    TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "Travex Host Switch Magnet has been disabled");
    return;
  }
  if (!HasLinkedKeyboard() || !KeyboardBehind(origin, m_link->keyboardDeviceId, m_link->keyboardUnitId) ||
      !KeyboardBehind(destination, m_link->keyboardDeviceId, m_link->keyboardUnitId))
    return;
  m_magnet = {origin, destination};
  TRAVEX_TRACE(kKeyboardLinkTag, kTraceDebug, "m_hostSwitchMagnet = %s", ToString(m_magnet).c_str());
}

bool TravexKeyboardLink::SetKeyboardHost(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t channel) {
  if (deviceId == 0) return false;
  auto switched = std::make_shared<bool>(false);
  Producer<HostSwitchEvents>::Produce(
      [&](HostSwitchEvents* events) { events->OnKeyboardHostSwitch(deviceId, unitId, channel, switched); });
  return *switched;
}

bool TravexKeyboardLink::IsKeyboardLinked(std::uint32_t& deviceId, std::uint32_t* unitId) const {
  if (!HasLinkedKeyboard()) return false;
  deviceId = m_link->keyboardDeviceId;
  if (unitId) *unitId = m_link->keyboardUnitId;
  return true;
}

bool TravexKeyboardLink::IsHotKeyEnabledForTravex() const { return m_link && m_link->controlKey; }

}  // namespace corvane::travex
