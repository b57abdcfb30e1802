#pragma once
// The X display the systemd user manager hands the user's services. A graphical session
// that starts puts its DISPLAY into the manager's environment (`systemctl --user
// import-environment DISPLAY`, `dbus-update-activation-environment --systemd DISPLAY`): the
// `Environment` property of org.freedesktop.systemd1.Manager on the session bus. The
// manager does not signal that property's changes, so a reader asks for it when it needs
// a display (its own went away); a PropertiesChanged for it, from a manager that does
// send one, counts too.
//
// Any connection may take the manager's name, and on a bus other users reach that may be
// another user's: only an owner the bus says runs as this user is asked and listened to.
// Without a manager on the bus nothing is asked, and one line of the platform log says
// so at most once. Works on a connection driven by the caller's loop; every call is
// asynchronous and the answers come on that loop.

#include <sdbus-c++/TypeTraits.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IProxy;
class Message;
}  // namespace sdbus
namespace ipc {
class SenderCheck;
}

namespace desktop {

class SystemdManagerDisplay {
 public:
  // `announced` gets the DISPLAY the manager names: at each answer to readNow(), and when
  // a change signal names another one than the manager named before.
  using Announced = std::function<void(const std::string& display)>;

  // `afterCall` runs after each call is sent (the connection driver's refresh).
  SystemdManagerDisplay(sdbus::IConnection& connection, std::function<void()> afterCall, Announced announced);
  ~SystemdManagerDisplay();
  SystemdManagerDisplay(const SystemdManagerDisplay&) = delete;
  SystemdManagerDisplay& operator=(const SystemdManagerDisplay&) = delete;

  // Asks the checked manager for its environment; nothing without one.
  void readNow();

  // The DISPLAY of a `NAME=value` environment; empty when it names none.
  static std::string displayIn(const std::vector<std::string>& environment);

 private:
  enum class OwnerState { kUnknown, kLookingUp, kTrusted, kRefused, kNone };
  // Why the environment is read: the owner's first value, a change it signalled, an ask.
  enum class Reading { kBaseline, kChange, kAsked };

  void lookUpOwner();
  void ownerFound(const std::string& owner, uid_t uid);
  void ownerChanged();
  void read(Reading reading);
  void taken(const std::string& display, Reading reading);
  void propertiesChanged(sdbus::Message& message);

  sdbus::IConnection& connection_;
  std::function<void()> afterCall_;
  Announced announced_;
  std::unique_ptr<sdbus::IProxy> busProxy_;
  std::unique_ptr<ipc::SenderCheck> ownerCheck_;
  sdbus::Slot ownerMatch_;
  sdbus::Slot changeMatch_;
  OwnerState ownerState_ = OwnerState::kUnknown;
  std::string owner_;                     // the checked owner's unique name
  std::uint64_t lookUp_ = 0;              // the current look-up; answers of older ones are dropped
  std::unique_ptr<sdbus::IProxy> proxy_;  // the trusted owner's manager object
  bool readWanted_ = false;               // readNow() came while the owner was looked up
  std::optional<std::string> last_;       // the DISPLAY the manager named last
  bool toldNoManager_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace desktop
