/*
 * Carries one media command to one player on the session bus through a chain of asynchronous
 * calls, so no step waits for a reply. The bus names are listed and filtered to players, then a
 * player is picked by desktop entry or, failing that, by being the one playing, and the command is
 * sent to it. The steps share the player list and an answer list with matching indexes. The chain
 * ends in finish, which reports the outcome once. The reply callbacks capture this object, so it
 * must stay alive until then.
 */
#include "Mac/Daemon/gestures/MprisCommand.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdint>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {

constexpr const char* kTag = "MprisPlayers";
constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// A tenth of the volume range, which runs from 0.0 to 1.0.
constexpr double kVolumeStep = 0.1;

using MC = MediaCommand;

}  // namespace

MprisCommand::MprisCommand(sdbus::IConnection& connection, std::chrono::milliseconds replyTimeout, MC command,
                           std::string desktopEntry, double seekSeconds, Done done)
    : connection_(connection),
      replyTimeout_(replyTimeout),
      command_(command),
      desktopEntry_(std::move(desktopEntry)),
      seekSeconds_(seekSeconds),
      done_(std::move(done)) {}

MprisCommand::~MprisCommand() = default;

// The proxies are kept in the object because a pending reply needs its proxy alive. The returned
// reference stays valid when more are added, since the list holds pointers.
sdbus::IProxy& MprisCommand::proxyFor(const std::string& name, const std::string& path) {
  proxies_.push_back(sdbus::createProxy(connection_, name, path));
  return *proxies_.back();
}

void MprisCommand::start() {
  try {
    proxyFor("org.freedesktop.DBus", "/org/freedesktop/DBus")
        .callMethodAsync("ListNames")
        .onInterface("org.freedesktop.DBus")
        .withTimeout(replyTimeout_)
        .uponReplyInvoke([this](const sdbus::Error* error, std::vector<std::string> names) {
          if (error) return finish(false, "cannot list the bus names: " + error->getMessage());
          onNames(std::move(names));
        });
  } catch (const sdbus::Error& error) {
    // A call can fail while being sent as well as in its reply, and both ways lead to finish.
    finish(false, "cannot list the bus names: " + error.getMessage());
  }
}

void MprisCommand::onNames(std::vector<std::string> names) {
  // Keeps names that start with the prefix, including its final dot: "org.mpris.MediaPlayer2.vlc"
  // passes, "org.mpris.MediaPlayer2" does not.
  std::copy_if(names.begin(), names.end(), std::back_inserter(players_),
               [](const std::string& name) { return name.rfind(kPrefix, 0) == 0; });
  // Sorting makes the choice repeatable: where several players match, the first by name gets the
  // command, whatever order the bus listed them in.
  std::sort(players_.begin(), players_.end());
  if (players_.empty()) return finish(false);
  if (desktopEntry_.empty()) return askAll(kPlayer, "PlaybackStatus", [this](const Answers& a) { byPlaybackStatus(a); });
  askAll(kRoot, "DesktopEntry", [this](const Answers& a) { byDesktopEntry(a); });
}

// Asks every player for one property and calls `then` once, after the last answer. The player list
// must not be empty, or the count would never reach zero through an answer.
void MprisCommand::askAll(const char* interface, const char* property, std::function<void(const Answers&)> then) {
  answers_.assign(players_.size(), std::nullopt);
  unanswered_ = players_.size();
  // The callback is copied for each player, so the copies share one continuation.
  auto shared = std::make_shared<std::function<void(const Answers&)>>(std::move(then));
  for (std::size_t i = 0; i < players_.size(); ++i) {
    const auto answered = [this, i, property, shared](const sdbus::Error* error, sdbus::Variant value) {
      if (error) {
        gesturelog::line(gesturelog::LogLevel::Debug, kTag, "-- %s has no %s: %s", players_[i].c_str(), property,
                         error->getMessage().c_str());
      } else if (value.containsValueOfType<std::string>()) {
        answers_[i] = value.get<std::string>();
      }
      // Errors and values of another type count as answers too, leaving an empty slot. With three
      // players of which one times out, `then` still runs at the third count.
      if (--unanswered_ == 0) (*shared)(answers_);
    };
    try {
      proxyFor(players_[i], kPath)
          .callMethodAsync("Get")
          .onInterface(kProperties)
          .withTimeout(replyTimeout_)
          .withArguments(interface, property)
          .uponReplyInvoke(answered);
    } catch (const sdbus::Error& error) {
      // A call that could not be sent gets no reply, so it is counted here; otherwise the round
      // would never end.
      answered(&error, {});
    }
  }
}

void MprisCommand::byDesktopEntry(const Answers& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == desktopEntry_) return send(players_[i]);
  // No player has the wanted entry, so the playing one is taken instead. This new round overwrites
  // the list that `entries` refers to, so the entries must not be read after it.
  askAll(kPlayer, "PlaybackStatus", [this](const Answers& a) { byPlaybackStatus(a); });
}

void MprisCommand::byPlaybackStatus(const Answers& statuses) {
  for (std::size_t i = 0; i < statuses.size(); ++i)
    if (statuses[i] == std::string("Playing")) return send(players_[i]);
  // Nothing is playing: the command ends untaken, without a reason and therefore without an error
  // line.
  finish(false);
}

void MprisCommand::send(const std::string& player) {
  auto answered = [this, player](const sdbus::Error* error) {
    if (error) return finish(false, player + " refused the command: " + error->getMessage());
    finish(true);
  };
  try {
    sdbus::IProxy& proxy = proxyFor(player, kPath);
    switch (command_) {
      case MC::Previous:
      case MC::Next:
        proxy.callMethodAsync(command_ == MC::Next ? "Next" : "Previous")
            .onInterface(kPlayer)
            .withTimeout(replyTimeout_)
            .uponReplyInvoke(answered);
        return;
      case MC::SeekBackward:
      case MC::SeekForward: {
        // Seek takes a signed offset in microseconds: 5 seconds become 5000000 forward and
        // -5000000 backward.
        const auto offset = static_cast<std::int64_t>(seekSeconds_ * 1e6) * (command_ == MC::SeekForward ? 1 : -1);
        proxy.callMethodAsync("Seek")
            .onInterface(kPlayer)
            .withTimeout(replyTimeout_)
            .withArguments(offset)
            .uponReplyInvoke(answered);
        return;
      }
      case MC::VolumeDown:
      case MC::VolumeUp:
        // MPRIS has no relative volume call, so the current value is read first and the new one
        // set from the reply.
        proxy.callMethodAsync("Get")
            .onInterface(kProperties)
            .withTimeout(replyTimeout_)
            .withArguments(kPlayer, "Volume")
            .uponReplyInvoke([this, &proxy, answered](const sdbus::Error* error, sdbus::Variant value) {
              const double volume = !error && value.containsValueOfType<double>() ? value.get<double>() : 0.0;
              const double next =
                  std::clamp(volume + (command_ == MC::VolumeUp ? kVolumeStep : -kVolumeStep), 0.0, 1.0);
              try {
                proxy.callMethodAsync("Set")
                    .onInterface(kProperties)
                    .withTimeout(replyTimeout_)
                    .withArguments(kPlayer, "Volume", sdbus::Variant(next))
                    .uponReplyInvoke(answered);
              } catch (const sdbus::Error& failure) {
                answered(&failure);
              }
            });
        return;
    }
  } catch (const sdbus::Error& error) {
    answered(&error);
  }
}

void MprisCommand::finish(bool taken, const std::string& why) {
  // The flag is set before `done_` runs, so a second arrival here neither logs nor reports again.
  if (finished_) return;
  finished_ = true;
  if (!why.empty()) gesturelog::line(gesturelog::LogLevel::Error, kTag, "-- %s", why.c_str());
  if (done_) done_(taken);
}
