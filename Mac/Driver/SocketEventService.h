#pragma once
// The event service of one device as the driver host serves it: a SOCK_SEQPACKET socket in
// the driver host's folder (CorvBrivelDriver/host/DriverHostMessages.h). A connection is made only when
// the folder belongs to root or the driver host's user and nobody else may write it, and the
// peer (SO_PEERCRED) is root or the driver host's user; otherwise open() refuses, so the
// device is never seized.
// Nothing waits for the driver host: calls are sent and their answers (bounded by
// Options::replyTimeout) and the records are handled on the loop as they come.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "Mac/Driver/UserClient.h"
#include "Platform/runloop/RunLoop.h"

namespace driverclient {

class SocketEventService final : public EventService {
 public:
  struct Options {
    // The driver host's user, accepted beside root; -1: root only.
    uid_t driverHostUid = static_cast<uid_t>(-1);
    // A host that answers at all answers well within this even on a loaded machine (at
    // the session's start); one that is gone ends the connection, which fails its calls at
    // once. A reply after it is dropped and its call fails, so it is not short.
    std::chrono::milliseconds replyTimeout{5000};
  };

  SocketEventService(runloop::RunLoop& loop, std::string socketPath, std::string driverName, Options options);
  std::unique_ptr<Connection> open() override;
  std::string driverName() const override { return driverName_; }
  const std::string& socketPath() const { return socketPath_; }

  // Why the folder holding `socketPath` is not trusted, or empty when it is.
  static std::string untrustedFolderReason(const std::string& socketPath,
                                           uid_t driverHostUid = static_cast<uid_t>(-1));

 private:
  runloop::RunLoop& loop_;
  std::string socketPath_;
  std::string driverName_;
  Options options_;
};

}  // namespace driverclient
