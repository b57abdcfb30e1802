#pragma once
// HostController over the kernel's Bluetooth management interface: a raw HCI socket bound
// to the control channel, the controller index list (Read Controller Index List), then the
// first controller's information (Read Controller Information: version, manufacturer,
// address, settings, name). Both commands are open to unprivileged sockets. A system whose
// kernel has no Bluetooth does not answer; no controller, or one that fails, is a failed
// query.

#include <functional>

#include "Platform/bluetooth/HostController.h"

namespace bluetooth {

class ManagementHostController final : public HostController {
 public:
  // Opens a connected management socket; -1 with errno set when there is none.
  using SocketOpener = std::function<int()>;
  static int openManagementSocket();

  explicit ManagementHostController(SocketOpener open = openManagementSocket, int replyTimeoutMs = 1000)
      : open_(std::move(open)), replyTimeoutMs_(replyTimeoutMs) {}
  LocalVersionAnswer readLocalVersion() override;

 private:
  SocketOpener open_;
  int replyTimeoutMs_;
};

}  // namespace bluetooth
