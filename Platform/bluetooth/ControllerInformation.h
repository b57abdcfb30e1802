#pragma once
// What the kernel's Bluetooth management interface says of a controller: its HCI version
// and its manufacturer (a company identifier), from the command Read Controller
// Information on the control channel.
//
//   command:  opcode 0x0004 (LE16), controller index (LE16), parameter length 0
//   answer:   event 0x0001 Command Complete (LE16), index (LE16), length (LE16),
//             opcode (LE16), status (1), address (6), version (1), manufacturer (LE16), ...

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bluetooth {

struct ControllerInformation {
  std::uint8_t hciVersion = 0;
  std::uint16_t manufacturer = 0;
  bool operator==(const ControllerInformation&) const = default;
};

// The answer's fields; none for another event, another opcode, a failed status or
// too few bytes.
std::optional<ControllerInformation> parseControllerInformation(std::span<const std::uint8_t> answer);

// Asks over `fd` (a socket of the control channel, or a test's socketpair end) and waits
// for the answer at most `timeoutMs`; none without an answer.
std::optional<ControllerInformation> queryControllerInformation(int fd, std::uint16_t index, int timeoutMs);
// Opens the control channel and asks about controller `index`; none where the kernel
// has no Bluetooth or no such controller.
std::optional<ControllerInformation> readControllerInformation(std::uint16_t index = 0);

}  // namespace bluetooth
