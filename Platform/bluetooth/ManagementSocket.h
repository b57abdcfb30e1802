#pragma once
// A socket of the Bluetooth management interface's control channel, and one command over
// it: the command is sent, and its completion (or status) event is waited for; the other
// events the channel carries meanwhile are passed over.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/bluetooth/ManagementPackets.h"

namespace bluetooth::mgmt {

// A raw HCI socket bound to the control channel; -1 with errno set where the kernel has
// no Bluetooth. Both commands the suite sends are open to unprivileged sockets.
int openControlSocket();

// A command's answer: its status and its parameters.
struct Reply {
  std::uint8_t status = 0;
  Bytes parameters;
};

// Sends command `code` for controller `index` (no parameters) over `fd` and waits at most
// `timeoutMs` for each event; none, with *error, when it cannot be sent or no answer comes.
std::optional<Reply> exchange(int fd, std::uint16_t code, std::uint16_t index, int timeoutMs, std::string* error);

// The completion or status event for command `code` in one packet read from the channel;
// none for any other packet.
std::optional<Reply> replyTo(std::uint16_t code, const Bytes& event);

}  // namespace bluetooth::mgmt
