#pragma once
// Media players on the session bus (MPRIS): the player whose desktop entry is the active
// profile's application, else the one playing; previous, next, seek and volume commands.
// Calls are synchronous with a short time-out (the players are other processes).

#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/gestures/GestureServices.h"

namespace sdbus {
class IConnection;
}

class MprisPlayers {
 public:
  static constexpr double kDefaultSeekSeconds = 5.0;
  static constexpr double kVolumeStep = 0.1;

  // The connection is the user's session bus (not owned).
  explicit MprisPlayers(sdbus::IConnection& connection);

  // The player's bus name, or nullopt when no player runs.
  std::optional<std::string> choosePlayer(const std::string& applicationPath);
  // True when a player took the command.
  bool command(GestureServices::MediaCommand command, const std::string& applicationPath);

  // The desktop entry name of an application path ("/usr/share/applications/vlc.desktop"
  // and "/usr/bin/vlc" give "vlc").
  static std::string desktopEntryOf(const std::string& applicationPath);

  double seekSeconds = kDefaultSeekSeconds;

 private:
  sdbus::IConnection& connection_;
};
