#pragma once
// Media players on the session bus (MPRIS): the player whose desktop entry is the active
// profile's application, else the one playing; previous, next, seek and volume commands.
//
// Nothing waits for a player: every call is asynchronous on the connection, which the run
// loop drives, and its answer is handled when it comes. The properties of all players are
// asked at once, so a command takes at most about two reply time-outs however many
// players run, and a player that hangs delays only its own command.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/MediaCommand.h"
#include "Mac/Daemon/gestures/MprisCommand.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
}

class MprisPlayers {
 public:
  static constexpr double kDefaultSeekSeconds = 5.0;
  static constexpr double kVolumeStep = 0.1;
  static constexpr std::chrono::milliseconds kDefaultReplyTimeout{500};

  using Done = MprisCommand::Done;

  // The connection is the user's session bus (not owned), driven from then on by `loop`.
  MprisPlayers(sdbus::IConnection& connection, runloop::RunLoop& loop,
               std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout);
  ~MprisPlayers();

  // Starts the command and returns at once.
  void command(MediaCommand command, const std::string& applicationPath, Done done = {});

  // The desktop entry name of an application path ("/usr/share/applications/vlc.desktop"
  // and "/usr/bin/vlc" give "vlc").
  static std::string desktopEntryOf(const std::string& applicationPath);

  double seekSeconds = kDefaultSeekSeconds;

 private:
  sdbus::IConnection& connection_;
  std::chrono::milliseconds replyTimeout_;
  ipc::BusDriver driver_;
  // The commands under way; a finished one is dropped at the next command (never from
  // inside one of its own replies).
  std::vector<std::unique_ptr<MprisCommand>> commands_;
};

// Hands the command to the players on the user's session bus over the agent's own
// connection, driven by `loop` and used from it only (opened at the first command on that
// loop), without waiting for them; which player took it, or that none did, is logged when
// they have answered. False without a session bus.
bool commandSessionBusPlayers(runloop::RunLoop& loop, MediaCommand command, const std::string& applicationPath);
