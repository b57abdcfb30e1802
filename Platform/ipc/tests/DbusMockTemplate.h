#pragma once
// A python3-dbusmock template serving a system-bus name on a private test bus, or a bare
// mock object under a name of the test's choice; either may run as another user.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace ipc::testing {

class DbusMockTemplate {
 public:
  // A bare object: the name, the object's path and its interface. It has no methods until
  // the test adds them (org.freedesktop.DBus.Mock.AddMethod); it records the calls.
  struct Object {
    std::string busName, path, interface;
  };

  // Starts `python3 -m dbusmock --system --template <name>` on the bus at `address`.
  // `user`: the mock runs as that user (the test runs as root).
  DbusMockTemplate(const std::string& address, const std::string& templateName,
                   std::optional<uid_t> user = std::nullopt);
  // Starts `python3 -m dbusmock --system <bus name> <path> <interface>`.
  DbusMockTemplate(const std::string& address, const Object& object, std::optional<uid_t> user = std::nullopt);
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
  void start(const std::string& address, std::vector<std::string> arguments, std::optional<uid_t> user);

  pid_t pid_ = -1;
  std::unique_ptr<sdbus::IConnection> connection_;
};

}  // namespace ipc::testing
