#pragma once
// One media command on its way to a player, in asynchronous steps, each on the answer of
// the one before:
//
//   list the bus names -> the players (names under "org.mpris.MediaPlayer2.", sorted)
//   -> with an application: every player's DesktopEntry at once -> the first that matches
//   -> else every player's PlaybackStatus at once -> the first "Playing"
//   -> the command to that player (for the volume: its Volume, then the new one set)
//   -> done(true); no player, or an error on the way -> done(false)
//
// Every call has the reply time-out; a player that does not answer counts as one without
// the property. Calls leave from the object's own proxies, which it keeps until it goes.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/MediaCommand.h"

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

class MprisCommand {
 public:
  using Done = std::function<void(bool taken)>;

  MprisCommand(sdbus::IConnection& connection, std::chrono::milliseconds replyTimeout,
               MediaCommand command, std::string desktopEntry, double seekSeconds, Done done);
  ~MprisCommand();
  MprisCommand(const MprisCommand&) = delete;
  MprisCommand& operator=(const MprisCommand&) = delete;

  void start();
  bool finished() const { return finished_; }

 private:
  using Answers = std::vector<std::optional<std::string>>;
  sdbus::IProxy& proxyFor(const std::string& name, const std::string& path);
  void onNames(std::vector<std::string> names);
  // Asks every player for a text property at once; `then` gets the answers in the players' order.
  void askAll(const char* interface, const char* property, std::function<void(const Answers&)> then);
  void byDesktopEntry(const Answers& entries);
  void byPlaybackStatus(const Answers& statuses);
  void send(const std::string& player);
  void finish(bool taken, const std::string& why = {});

  sdbus::IConnection& connection_;
  std::chrono::milliseconds replyTimeout_;
  MediaCommand command_;
  std::string desktopEntry_;
  double seekSeconds_;
  Done done_;
  std::vector<std::string> players_;
  Answers answers_;
  std::size_t unanswered_ = 0;
  std::vector<std::unique_ptr<sdbus::IProxy>> proxies_;
  bool finished_ = false;
};
