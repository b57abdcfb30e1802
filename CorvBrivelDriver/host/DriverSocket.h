#pragma once
// A driven device's event service on its socket (CorvBrivelDriver/host/DriverHostMessages.h): a
// listening SOCK_SEQPACKET socket; each connection of an admitted user gets a user client
// of the device's driver. A call is one packet and gets one reply, at once (nothing waits
// on the device); the selector table checks the counts. Only the connection that opened the
// service (selector 1) gets its records and may call selectors above 1. What an agent's socket
// cannot take at once waits, in order, until the agent reads. When it hangs up or
// the host stops, the service is closed for it, which puts the device back to neutral.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"
#include "CorvBrivelDriver/host/PeerPolicy.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class DriverSocket {
 public:
  // Null, with *error, when the socket cannot be made. A stale file at `path` is replaced.
  // What is refused or dropped is written to `log`, which outlives the socket.
  static std::unique_ptr<DriverSocket> listen(runloop::RunLoop& loop, std::string path,
                                              corvdrv::CorvaneQBBTHIDDriver__Common& driver, const PeerPolicy& peers,
                                              corvdrv::DriverLog& log, std::string* error);
  ~DriverSocket();  // every connection closed, the socket file removed
  DriverSocket(const DriverSocket&) = delete;
  DriverSocket& operator=(const DriverSocket&) = delete;

  // The seat changed: connections of users no longer admitted are closed.
  void closeConnectionsNotAdmitted();
  size_t connections() const { return sessions_.size(); }
  // Messages held for agents whose sockets were full, sent as they read.
  size_t waitingMessages() const;
  const std::string& path() const { return path_; }

  class Session;

 private:
  DriverSocket(runloop::RunLoop& loop, std::string path, hid::UniqueFd listener,
               corvdrv::CorvaneQBBTHIDDriver__Common& driver, const PeerPolicy& peers, corvdrv::DriverLog& log);
  void onAcceptable();
  void drop(Session* session);

  runloop::RunLoop& loop_;
  std::string path_;
  hid::UniqueFd listener_;
  corvdrv::CorvaneQBBTHIDDriver__Common& driver_;
  const PeerPolicy& peers_;
  corvdrv::DriverLog& log_;
  runloop::SourceRef source_;
  std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace driverhost
