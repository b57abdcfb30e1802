#pragma once
// Finds the user and the process behind a bus connection, so that calls and notifications
// from other users' processes can be refused, and a result taken only from the process
// that was started to give it.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace ipc {

// What the bus says of a connection.
struct SenderCredentials {
  SenderCredentials(uid_t user, std::optional<pid_t> processId = std::nullopt) : uid(user), process(processId) {}
  uid_t uid;
  // The process that opened the connection, when the bus tells it.
  std::optional<pid_t> process;
};

class SenderCheck {
 public:
  using Verdict = std::function<void(std::optional<SenderCredentials>)>;

  virtual ~SenderCheck() = default;

  // Finds the credentials of the connection with unique name `sender` and calls `done`
  // with them (nullopt when the bus cannot tell), on the bus thread. `done` may run before
  // this returns. Never blocks.
  virtual void lookUp(const std::string& sender, Verdict done) = 0;
};

// Asks the bus: org.freedesktop.DBus.GetConnectionUnixUser and GetConnectionUnixProcessID,
// asynchronously.
class BusSenderCheck final : public SenderCheck {
 public:
  // `afterCall` runs after each call is sent (the driver's refresh).
  BusSenderCheck(sdbus::IConnection& connection, std::function<void()> afterCall);
  ~BusSenderCheck() override;

  void lookUp(const std::string& sender, Verdict done) override;

 private:
  std::unique_ptr<sdbus::IProxy> busProxy_;
  std::function<void()> afterCall_;
};

// Makes a SenderCheck for a connection: the center calls it on its bus thread once the
// connection exists. A test hands in one that reports a foreign uid.
using SenderCheckFactory =
    std::function<std::unique_ptr<SenderCheck>(sdbus::IConnection& connection, std::function<void()> afterCall)>;

}  // namespace ipc
