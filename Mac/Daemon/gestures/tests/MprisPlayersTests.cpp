// Media commands to players on a private bus: two python3-dbusmock objects stand in for
// MPRIS players (one named by its desktop entry, one playing).

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/gestures/MprisPlayers.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

using MC = MediaCommand;

// One mocked player process serving `busName`.
class MockPlayer {
 public:
  MockPlayer(const std::string& address, const std::string& busName) : busName_(busName) {
    std::string env = "DBUS_SYSTEM_BUS_ADDRESS=" + address;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0) envp.push_back(*e);
    }
    envp.push_back(env.data());
    envp.push_back(nullptr);
    const char* argv[] = {"/usr/bin/python3", "-m", "dbusmock", "--system", busName.c_str(),
                          "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Its own process group: the player is held with SIGSTOP (stop).
    const corv::testing::OwnProcessGroup ownGroup;
    corv::testing::spawnTied(&pid_, argv[0], &actions, ownGroup.get(), const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    connection_ = sdbus::createSessionBusConnectionWithAddress(address);
  }
  ~MockPlayer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Stops the process: it keeps its name and answers nothing.
  void stop() { ::kill(pid_, SIGSTOP); }
  // Waits (bounded) for the process to own its name, then gives it its properties and
  // the player's methods.
  bool start(const std::string& desktopEntry, const std::string& status) {
    auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool has = false;
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !has && std::chrono::steady_clock::now() < until;) {
      bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(busName_).storeResultsTo(has);
      if (!has) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!has) return false;
    mock_ = sdbus::createProxy(*connection_, busName_, "/org/mpris/MediaPlayer2");
    mock_->callMethod("AddProperties").onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.mpris.MediaPlayer2",
                       std::map<std::string, sdbus::Variant>{{"DesktopEntry", sdbus::Variant(desktopEntry)}});
    mock_->callMethod("AddProperties").onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.mpris.MediaPlayer2.Player",
                       std::map<std::string, sdbus::Variant>{{"PlaybackStatus", sdbus::Variant(status)},
                                                             {"Volume", sdbus::Variant(0.5)}});
    for (const auto& [method, signature] : std::vector<std::pair<std::string, std::string>>{
             {"Next", ""}, {"Previous", ""}, {"Seek", "x"}}) {
      mock_->callMethod("AddMethod").onInterface("org.freedesktop.DBus.Mock")
          .withArguments("org.mpris.MediaPlayer2.Player", method, signature, "", "");
    }
    return true;
  }
  // The player's calls, as "Name" or "Seek 5000000".
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    auto reply = mock_->callMethod(mock_->createMethodCall("org.freedesktop.DBus.Mock", "GetCalls"));
    reply.enterContainer("(tsav)");
    while (reply.enterStruct("tsav")) {
      std::uint64_t time = 0;
      std::string name;
      std::vector<sdbus::Variant> args;
      reply >> time >> name >> args;
      reply.exitStruct();
      if (name == "Seek" && !args.empty()) name += " " + std::to_string(args[0].get<std::int64_t>());
      if (name != "Get" && name != "GetAll") lines.push_back(name);
    }
    reply.exitContainer();
    return lines;
  }
  double volume() {
    sdbus::Variant value = mock_->getProperty("Volume").onInterface("org.mpris.MediaPlayer2.Player");
    return value.get<double>();
  }

 private:
  std::string busName_;
  pid_t pid_ = -1;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> mock_;
};

class Mpris : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    client = sdbus::createSessionBusConnectionWithAddress(bus->address());
  }
  // The players are other processes: the loop waits for them, bounded.
  bool runUntil(const std::function<bool()>& done) { return corv::testing::runLoopUntil(loop, done); }
  // The command, and whether a player took it once they have answered.
  std::optional<bool> commandAndWait(MprisPlayers& players, MC command, const std::string& application) {
    std::optional<bool> taken;
    players.command(command, application, [&](bool t) { taken = t; });
    if (!runUntil([&] { return taken.has_value(); })) return std::nullopt;
    return taken;
  }
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<sdbus::IConnection> client;
  runloop::ManualRunLoop loop;
};

TEST_F(Mpris, WithoutPlayersNothingTakesTheCommand) {
  MprisPlayers players(*client, loop);
  EXPECT_EQ(commandAndWait(players, MC::Next, "/usr/bin/corv-made-up-player"), false);
}

// A player that owns its name but answers nothing (stopped) holds up no one: the command
// returns before any player answered, the loop goes on, and once the hung player is gone
// the playing one gets the command.
TEST_F(Mpris, AHungPlayerNeverStallsTheLoop) {
  auto hung = std::make_unique<MockPlayer>(bus->address(), "org.mpris.MediaPlayer2.corvahung");
  MockPlayer playing(bus->address(), "org.mpris.MediaPlayer2.corvplaying");
  ASSERT_TRUE(hung->start("corv-hung-player", "Playing"));
  ASSERT_TRUE(playing.start("corv-other-player", "Playing"));
  hung->stop();
  auto agent = sdbus::createSessionBusConnectionWithAddress(bus->address());
  MprisPlayers players(*agent, loop, std::chrono::seconds(60));
  std::optional<bool> taken;
  players.command(MC::Next, "", [&](bool t) { taken = t; });
  EXPECT_FALSE(taken.has_value());  // nothing waited for an answer
  bool ticked = false;
  loop.addTimer(std::chrono::milliseconds(1), [&] { ticked = true; });
  loop.clock().advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(runUntil([&] { return ticked; }));
  EXPECT_FALSE(taken.has_value());  // the hung player's status is still asked
  EXPECT_TRUE(playing.calls().empty());
  hung.reset();  // gone: the bus answers its calls with an error
  ASSERT_TRUE(runUntil([&] { return taken.has_value(); }));
  EXPECT_TRUE(*taken);
  EXPECT_EQ(playing.calls(), std::vector<std::string>{"Next"});
}

TEST_F(Mpris, TheProfilesPlayerFirstElseThePlayingOne) {
  MockPlayer named(bus->address(), "org.mpris.MediaPlayer2.corvnamed");
  MockPlayer playing(bus->address(), "org.mpris.MediaPlayer2.corvplaying");
  ASSERT_TRUE(named.start("corv-made-up-player", "Paused"));
  ASSERT_TRUE(playing.start("corv-other-player", "Playing"));
  auto agent = sdbus::createSessionBusConnectionWithAddress(bus->address());
  MprisPlayers players(*agent, loop);
  EXPECT_EQ(MprisPlayers::desktopEntryOf("/usr/share/applications/corv-made-up-player.desktop"),
            "corv-made-up-player");
  struct Row {
    MC command;
    const char* application;
    MockPlayer* player;
    std::string call;
  };
  const Row rows[] = {
      {MC::Next, "/usr/share/applications/corv-made-up-player.desktop", &named, "Next"},
      {MC::Previous, "/usr/bin/corv-made-up-player", &named, "Previous"},
      {MC::Previous, "/usr/bin/corv-made-up-editor", &playing, "Previous"},
      {MC::SeekForward, "/usr/bin/corv-made-up-player", &named, "Seek 5000000"},
      {MC::SeekBackward, "", &playing, "Seek -5000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    const auto before = row.player->calls().size();
    EXPECT_EQ(commandAndWait(players, row.command, row.application), true);
    const auto calls = row.player->calls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), row.call);
  }
  EXPECT_EQ(commandAndWait(players, MC::VolumeUp, "/usr/bin/corv-made-up-player"), true);
  EXPECT_NEAR(named.volume(), 0.6, 1e-9);
  for (int i = 0; i < 8; ++i) commandAndWait(players, MC::VolumeDown, "/usr/bin/corv-made-up-player");
  EXPECT_NEAR(named.volume(), 0.0, 1e-9);
}

}  // namespace
