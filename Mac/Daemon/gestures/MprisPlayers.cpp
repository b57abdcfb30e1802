/*
 * Turns a media command and an application path into an MprisCommand on a session bus connection
 * and owns that object while its replies are outstanding. Code that has just a run loop enters
 * through commandSessionBusPlayers, which keeps one connection and one MprisPlayers per loop in a
 * static map and passes the command on. The result comes later through the done callback, so the
 * return value there tells only whether a bus was available.
 */
#include "Mac/Daemon/gestures/MprisPlayers.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {
constexpr const char* kTag = "MprisPlayers";
}  // namespace

MprisPlayers::MprisPlayers(sdbus::IConnection& connection, runloop::RunLoop& loop,
                           std::chrono::milliseconds replyTimeout)
    : connection_(connection),
      replyTimeout_(replyTimeout),
      driver_(connection, loop, [](const std::string& why) {
        gesturelog::line(gesturelog::LogLevel::Error, kTag, "-- the session bus connection failed: %s", why.c_str());
      }) {}

MprisPlayers::~MprisPlayers() = default;

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is kept. A
// file called just ".desktop" keeps its name, because the suffix must leave something before it.
std::string MprisPlayers::desktopEntryOf(const std::string& applicationPath) {
  std::string name = applicationPath.substr(applicationPath.find_last_of('/') + 1);
  const std::string suffix = ".desktop";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

void MprisPlayers::command(MediaCommand command, const std::string& applicationPath, Done done) {
  std::erase_if(commands_, [](const std::unique_ptr<MprisCommand>& c) { return c->finished(); });
  auto told = [applicationPath, done = std::move(done)](bool taken) {
    if (!taken) gesturelog::line(gesturelog::LogLevel::Info, kTag, "-- no media player for %s", applicationPath.c_str());
    if (done) done(taken);
  };
  commands_.push_back(std::make_unique<MprisCommand>(connection_, replyTimeout_, command,
                                                     desktopEntryOf(applicationPath), seekSeconds, std::move(told)));
  commands_.back()->start();
  // The calls were made outside the connection's callbacks: the driver watches for them.
  driver_.refresh();
}

bool commandSessionBusPlayers(runloop::RunLoop& loop, MediaCommand command, const std::string& applicationPath) {
  struct Players {
    std::unique_ptr<sdbus::IConnection> connection;
    // Declared after the connection so that it is destroyed first: it holds a reference to it.
    std::unique_ptr<MprisPlayers> players;
  };
  // One connection per loop that drives one, opened at its first command; each is used from
  // its own loop only.
  static std::mutex lock;
  static std::map<runloop::RunLoop*, Players> buses;
  Players* bus = nullptr;
  {
    const std::lock_guard hold(lock);
    // A failed attempt leaves an empty entry behind, so later commands on this loop return false
    // without another try.
    auto [entry, made] = buses.try_emplace(&loop);
    bus = &entry->second;
    if (made) {
      try {
        bus->connection = sdbus::createSessionBusConnection();
        bus->players = std::make_unique<MprisPlayers>(*bus->connection, loop);
      } catch (const sdbus::Error&) {
        *bus = {};
      }
    }
  }
  if (!bus->players) return false;
  bus->players->command(command, applicationPath);
  return true;
}
