#pragma once
// A private D-Bus bus for one test: its own dbus-daemon with a temporary configuration
// and socket folder, stopped when the object goes, or killed when the thread that made it
// ends (so a crashed test leaves no daemon behind).

#include <sys/types.h>

#include <string>
#include <vector>

namespace ipc::testing {

class PrivateBus {
 public:
  enum class Users { kOwnerOnly, kEveryone };

  // Throws std::runtime_error when the daemon cannot be started. With Users::kEveryone,
  // processes of other users may connect too (a session bus normally refuses them).
  explicit PrivateBus(Users users = Users::kOwnerOnly);
  // Listening at `listen` (D-Bus addresses, the first one's first in address()) instead of
  // in a folder of its own.
  PrivateBus(Users users, const std::vector<std::string>& listen);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

  // Why a bus cannot be started on this machine, or empty when it can.
  static std::string unavailableReason();

 private:
  void stop();

  std::string folder_;
  std::string address_;
  pid_t daemon_ = -1;
};

}  // namespace ipc::testing
