#pragma once
// A python3-dbusmock template serving a system-bus name on a private test bus.

#include <sys/types.h>

#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace ipc::testing {

class DbusMockTemplate {
 public:
  // Starts `python3 -m dbusmock --system --template <name>` on the bus at `address`.
  DbusMockTemplate(const std::string& address, const std::string& templateName);
  ~DbusMockTemplate();
  DbusMockTemplate(const DbusMockTemplate&) = delete;
  DbusMockTemplate& operator=(const DbusMockTemplate&) = delete;

  // Why no template can run here (no private bus, no dbusmock), or empty.
  static std::string unavailableReason();

  // Waits (bounded) until the template owns `busName`.
  bool waitForName(const std::string& busName);

  // A connection of the test's own to the private bus.
  sdbus::IConnection& connection() { return *connection_; }

 private:
  pid_t pid_ = -1;
  std::unique_ptr<sdbus::IConnection> connection_;
};

}  // namespace ipc::testing
