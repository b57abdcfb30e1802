#pragma once
// Requests to the system process. On Linux the system's session and power manager is
// logind (org.freedesktop.login1 on the system bus): a restart request becomes its
// Reboot call, interactive so that polkit may ask the user for authorization.

#include <cstdint>
#include <string>

namespace corv {

// Four-character event ids, as the callers send them.
inline constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
inline constexpr std::uint32_t kEventRestartDialog = fourCharCode("rrst");
inline constexpr std::uint32_t kEventRestart = fourCharCode("rest");

// Statuses besides 0 (sent).
inline constexpr int kEventNotHandled = -1708;  // no system action for that event id
inline constexpr int kEventSendFailed = -1;     // the bus or logind refused (the reason is traced)

}  // namespace corv

namespace Utils {

// Sends the event to the system process and discards the reply; 0 when it was accepted.
// systemBusAddress: empty for the system bus (or $DBUS_SYSTEM_BUS_ADDRESS), else that bus.
int MDSendAppleEventToSystemProcess(std::uint32_t eventId, const std::string& systemBusAddress = {});

}  // namespace Utils
