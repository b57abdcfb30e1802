#pragma once
// Finds the user id behind a bus connection, so that notifications from other users'
// processes can be refused.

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

class SenderCheck {
 public:
  using Verdict = std::function<void(std::optional<uid_t>)>;

  virtual ~SenderCheck() = default;

  // Finds the uid of the connection with unique name `sender` and calls `done` with it
  // (nullopt when the bus cannot tell), on the bus thread. `done` may run before this
  // returns. Never blocks.
  virtual void lookUpUid(const std::string& sender, Verdict done) = 0;
};

// Asks the bus: org.freedesktop.DBus.GetConnectionUnixUser, asynchronously.
class BusSenderCheck final : public SenderCheck {
 public:
  // `afterCall` runs after each call is sent (the driver's refresh).
  BusSenderCheck(sdbus::IConnection& connection, std::function<void()> afterCall);
  ~BusSenderCheck() override;

  void lookUpUid(const std::string& sender, Verdict done) override;

 private:
  std::unique_ptr<sdbus::IProxy> busProxy_;
  std::function<void()> afterCall_;
};

// Makes a SenderCheck for a connection: the center calls it on its bus thread once the
// connection exists. A test hands in one that reports a foreign uid.
using SenderCheckFactory =
    std::function<std::unique_ptr<SenderCheck>(sdbus::IConnection& connection, std::function<void()> afterCall)>;

}  // namespace ipc
