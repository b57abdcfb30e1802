#pragma once
// DoNotDisturb through the notification service where it offers inhibitions
// (org.freedesktop.Notifications with the "inhibitions" capability: Inhibit, UnInhibit),
// else GNOME's setting org.gnome.desktop.notifications show-banners (switched over), else
// nothing. Only an owner of the service's name that runs as this user is asked (another
// user's program may hold the name on a bus other users reach; one line of the platform log
// says so, and do-not-disturb is then not on through it). An inhibition lasts while this
// object's bus connection does, so the object lives as long as the agent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/desktop/DoNotDisturb.h"
#include "Platform/ipc/NameOwner.h"

namespace sdbus {
class IConnection;
}

namespace desktop {

class NotificationsDoNotDisturb : public DoNotDisturb {
 public:
  // address: a session bus address (tests); empty: the user's session bus.
  explicit NotificationsDoNotDisturb(std::string address = {});
  ~NotificationsDoNotDisturb() override;
  bool toggle() override;

  bool inhibited() const { return cookie_.has_value(); }

 private:
  bool toggleInhibition();
  ipc::NameOwner serviceOwner();
  std::string address_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::optional<std::uint32_t> cookie_;
  std::string inhibitor_;  // the unique name of the service that granted cookie_
};

// GNOME's show-banners switched over; false without the schema.
bool toggleGnomeShowBanners();

}  // namespace desktop
