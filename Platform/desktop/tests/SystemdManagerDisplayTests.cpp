// The display the systemd user manager names, against python3-dbusmock's bare object in
// the manager's place on a private bus: its DISPLAY when asked and at a change signal,
// nothing from an owner of another user.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/desktop/SystemdManagerDisplay.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;

constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";

TEST(SystemdManagerDisplayTest, TheDisplayOfAnEnvironment) {
  const struct {
    std::vector<std::string> environment;
    std::string display;
  } cases[] = {
      {{}, ""},
      {{"LANG=C.UTF-8", "DISPLAY=:7"}, ":7"},
      {{"XDISPLAY=:1", "DISPLAY=:2.0"}, ":2.0"},
      {{"DISPLAY"}, ""},
      {{"DISPLAY="}, ""},
      {{"WAYLAND_DISPLAY=wayland-0"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemdManagerDisplay::displayIn(c.environment), c.display);
}

class ManagerDisplayTest : public ::testing::Test {
 protected:
  // The bus and, `withManager`, the manager's object (its owner running as `managerUser`
  // when given).
  void start(ipc::testing::PrivateBus::Users users, std::optional<uid_t> managerUser, bool withManager = true) {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>(users);
    if (withManager) startManager(managerUser);
    agent = std::make_unique<testing::ConnectionOnLoop>(bus->address());
    agent->onLoop([&] {
      display = std::make_unique<SystemdManagerDisplay>(*agent->connection, agent->rearm(),
                                                        [this](const std::string& named) {
                                                          std::lock_guard<std::mutex> lock(mutex);
                                                          announced.push_back(named);
                                                          changed.notify_all();
                                                        });
    });
  }
  void startManager(std::optional<uid_t> managerUser) {
    manager = std::make_unique<ipc::testing::DbusMockTemplate>(
        bus->address(),
        ipc::testing::DbusMockTemplate::Object{"org.freedesktop.systemd1", "/org/freedesktop/systemd1", kManagerInterface},
        managerUser);
    ASSERT_TRUE(manager->waitForName("org.freedesktop.systemd1"));
    mock("AddProperty", kManagerInterface, "Environment",
         sdbus::Variant(std::vector<std::string>{"LANG=C.UTF-8", "DISPLAY=:41"}));
  }
  // Sends a call on the connection after whatever was sent before, and waits (bounded) for
  // its answer: the bus has answered those before it.
  void roundTrip() {
    std::promise<void> answered;
    std::unique_ptr<sdbus::IProxy> busProxy;
    agent->onLoop([&] {
      busProxy = sdbus::createProxy(*agent->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
      busProxy->callMethodAsync("GetId")
          .onInterface("org.freedesktop.DBus")
          .uponReplyInvoke([&answered](const sdbus::Error*, const std::string&) { answered.set_value(); });
      agent->driver->refresh();
    });
    EXPECT_EQ(answered.get_future().wait_for(corv::testing::patience()), std::future_status::ready);
    agent->onLoop([&] { busProxy.reset(); });
  }
  // Waits (bounded) for a first line of the platform log.
  static std::vector<std::string> firstLines(const platform_log::testing::PlatformLogLines& log) {
    std::vector<std::string> lines;
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); lines.empty() && std::chrono::steady_clock::now() < until;) {
      lines = log.lines();
      std::this_thread::sleep_for(10ms);
    }
    return lines;
  }
  void TearDown() override {
    if (agent) agent->stop([&] { display.reset(); });
  }

  template <class... Args>
  void mock(const char* method, const Args&... args) {
    sdbus::createProxy(manager->connection(), "org.freedesktop.systemd1", "/org/freedesktop/systemd1")
        ->callMethod(method)
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(args...);
  }
  // The manager's PropertiesChanged for a new environment.
  void environmentChanged(std::vector<std::string> environment) {
    mock("EmitSignal", "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
         std::vector<sdbus::Variant>{
             sdbus::Variant(std::string(kManagerInterface)),
             sdbus::Variant(std::map<std::string, sdbus::Variant>{{"Environment", sdbus::Variant(environment)}}),
             sdbus::Variant(std::vector<std::string>{})});
  }
  // Waits (bounded) for `count` announcements.
  std::vector<std::string> announcements(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, corv::testing::patience(), [&] { return announced.size() >= count; });
    return announced;
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> manager;
  std::unique_ptr<testing::ConnectionOnLoop> agent;  // the connection as the agent drives it
  std::unique_ptr<SystemdManagerDisplay> display;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> announced;
};

// Asked, the manager's DISPLAY is told; a signal naming another one is told, one naming
// the same again is not; asked again, it is told whatever it is.
TEST_F(ManagerDisplayTest, TellsTheDisplayWhenAskedAndAtAChange) {
  start(ipc::testing::PrivateBus::Users::kOwnerOnly, std::nullopt);
  if (IsSkipped() || HasFatalFailure()) return;
  agent->onLoop([&] { display->readNow(); });
  EXPECT_EQ(announcements(1), std::vector<std::string>{":41"});
  environmentChanged({"DISPLAY=:42"});
  EXPECT_EQ(announcements(2), (std::vector<std::string>{":41", ":42"}));
  environmentChanged({"DISPLAY=:42", "LANG=C.UTF-8"});
  environmentChanged({"LANG=C.UTF-8"});  // a session without a display names none
  environmentChanged({"DISPLAY=:43"});
  EXPECT_EQ(announcements(3), (std::vector<std::string>{":41", ":42", ":43"}));
  agent->onLoop([&] { display->readNow(); });
  EXPECT_EQ(announcements(4), (std::vector<std::string>{":41", ":42", ":43", ":41"}))
      << "the mock's property itself still names :41";
}

// Without a manager on the bus one line says so, however often it is asked.
TEST_F(ManagerDisplayTest, WithoutAManagerSaysSoOnce) {
  platform_log::testing::PlatformLogLines log;
  start(ipc::testing::PrivateBus::Users::kOwnerOnly, std::nullopt, false);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<std::string> lines = firstLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no systemd user manager on the session bus"), std::string::npos) << lines[0];
  for (int i = 0; i < 5; ++i) agent->onLoop([&] { display->readNow(); });
  roundTrip();
  EXPECT_EQ(log.lines().size(), 1u);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_TRUE(announced.empty());
}

// On a bus other users reach, a program of another user holds the manager's name: it is
// not asked, its signals count for nothing, and one line names it.
TEST_F(ManagerDisplayTest, AManagerOfAnotherUserIsNotListenedTo) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "starting a process as a second user needs root (in a user namespace of its own the bus still "
                    "sees this same user)";
  platform_log::testing::PlatformLogLines log;
  start(ipc::testing::PrivateBus::Users::kEveryone, 65534);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<std::string> lines = firstLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("runs as user 65534, not as this user: the display it names is not followed"),
            std::string::npos)
      << lines[0];
  agent->onLoop([&] { display->readNow(); });
  environmentChanged({"DISPLAY=:42"});
  roundTrip();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_TRUE(announced.empty());
}

}  // namespace
}  // namespace desktop
