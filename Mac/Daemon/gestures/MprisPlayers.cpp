#include "Mac/Daemon/gestures/MprisPlayers.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {

constexpr const char* kTag = "MprisPlayers";
constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kTimeout = std::chrono::milliseconds(500);

std::optional<sdbus::Variant> property(sdbus::IConnection& connection, const std::string& name, const char* interface,
                                       const char* property) {
  try {
    auto proxy = sdbus::createProxy(connection, name, kPath);
    sdbus::Variant value;
    proxy->callMethod("Get").onInterface(kProperties).withTimeout(kTimeout).withArguments(interface, property)
        .storeResultsTo(value);
    return value;
  } catch (const sdbus::Error& error) {
    gesturelog::line(gesturelog::LogLevel::Debug, kTag, "-- %s has no %s: %s", name.c_str(), property,
                     error.getMessage().c_str());
    return std::nullopt;
  }
}

template <class T>
std::optional<T> valueOf(const std::optional<sdbus::Variant>& variant) {
  if (!variant || !variant->containsValueOfType<T>()) return std::nullopt;
  return variant->get<T>();
}

}  // namespace

MprisPlayers::MprisPlayers(sdbus::IConnection& connection) : connection_(connection) {}

std::string MprisPlayers::desktopEntryOf(const std::string& applicationPath) {
  std::string name = applicationPath.substr(applicationPath.find_last_of('/') + 1);
  const std::string suffix = ".desktop";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

std::optional<std::string> MprisPlayers::choosePlayer(const std::string& applicationPath) {
  std::vector<std::string> names;
  try {
    auto bus = sdbus::createProxy(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bus->callMethod("ListNames").onInterface("org.freedesktop.DBus").withTimeout(kTimeout).storeResultsTo(names);
  } catch (const sdbus::Error& error) {
    gesturelog::line(gesturelog::LogLevel::Error, kTag, "-- cannot list the bus names: %s", error.getMessage().c_str());
    return std::nullopt;
  }
  std::vector<std::string> players;
  std::copy_if(names.begin(), names.end(), std::back_inserter(players),
               [](const std::string& name) { return name.rfind(kPrefix, 0) == 0; });
  std::sort(players.begin(), players.end());
  const std::string entry = desktopEntryOf(applicationPath);
  if (!entry.empty()) {
    for (const auto& player : players) {
      if (valueOf<std::string>(property(connection_, player, kRoot, "DesktopEntry")) == entry) return player;
    }
  }
  for (const auto& player : players) {
    if (valueOf<std::string>(property(connection_, player, kPlayer, "PlaybackStatus")) == std::string("Playing")) {
      return player;
    }
  }
  return std::nullopt;
}

bool MprisPlayers::command(GestureServices::MediaCommand command, const std::string& applicationPath) {
  using MC = GestureServices::MediaCommand;
  const auto player = choosePlayer(applicationPath);
  if (!player) {
    gesturelog::line(gesturelog::LogLevel::Info, kTag, "-- no media player for %s", applicationPath.c_str());
    return false;
  }
  try {
    auto proxy = sdbus::createProxy(connection_, *player, kPath);
    switch (command) {
      case MC::Previous:
      case MC::Next:
        proxy->callMethod(command == MC::Next ? "Next" : "Previous").onInterface(kPlayer).withTimeout(kTimeout);
        break;
      case MC::SeekBackward:
      case MC::SeekForward: {
        const auto offset = static_cast<std::int64_t>(seekSeconds * 1e6) * (command == MC::SeekForward ? 1 : -1);
        proxy->callMethod("Seek").onInterface(kPlayer).withTimeout(kTimeout).withArguments(offset);
        break;
      }
      case MC::VolumeDown:
      case MC::VolumeUp: {
        const double volume = valueOf<double>(property(connection_, *player, kPlayer, "Volume")).value_or(0.0);
        const double next = std::clamp(volume + (command == MC::VolumeUp ? kVolumeStep : -kVolumeStep), 0.0, 1.0);
        proxy->callMethod("Set").onInterface(kProperties).withTimeout(kTimeout)
            .withArguments(kPlayer, "Volume", sdbus::Variant(next));
        break;
      }
    }
  } catch (const sdbus::Error& error) {
    gesturelog::line(gesturelog::LogLevel::Error, kTag, "-- %s refused the command: %s", player->c_str(),
                     error.getMessage().c_str());
    return false;
  }
  return true;
}
