#pragma once
// The system's adapters: read with getifaddrs, and read again whenever the kernel's
// rtnetlink socket reports that an IPv4 address or a link came, went or changed, so the
// observers hear of it on the run loop's thread. A burst of messages (or a lost one: the
// socket's buffer ran over) is one reread.
//
// The adapters of the network namespace the constructing thread is in.

#include <functional>
#include <memory>

#include "Platform/net/Adapters.h"
#include "Platform/net/Exception.h"
#include "Platform/runloop/RunLoop.h"

namespace net {

class SystemAdapters final : public Adapters {
 public:
  // A reread that fails keeps the last list and goes to `reportError`.
  using ErrorHandler = std::function<void(const Exception&)>;

  // Raises the kit's exception when the rtnetlink socket cannot be opened or the first
  // read fails.
  SystemAdapters(runloop::RunLoop& loop, ErrorHandler reportError);
  ~SystemAdapters() override;
  SystemAdapters(const SystemAdapters&) = delete;
  SystemAdapters& operator=(const SystemAdapters&) = delete;

  // Reads the list again now (done on every notification).
  void Refresh();

 private:
  void HandleReadable();

  ErrorHandler reportError_;
  int fd_ = -1;
  runloop::SourceRef source_;
};

}  // namespace net
