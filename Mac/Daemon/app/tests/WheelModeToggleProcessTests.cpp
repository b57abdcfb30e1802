// The wheel-mode toggle pressed on a simulated Pivex mouse through the running agent:
// corv-sim-receiver serves the mouse (0x6B025, whose wheel-mode button carries the toggle)
// with a Pivex wheel of 0x2110, 0x2111 or both, whose answers the test tells: at once, late,
// refused with Busy, or held back until the test lets them go. Back types Ctrl+Shift+T
// (CORV_INJECT_LOG). Back pressed while the toggle's request is unanswered types its chord;
// the mode stored on the bus is the one the wheel took; two presses are two toggles, each
// request of the second after the first's; SIGTERM ends the agent with a request of the
// wheel unanswered, on every link the mouse may come on, without another try of it.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Simulator/PairedDeviceModel.h"

namespace agent::testing {
namespace {

constexpr std::uint32_t kPivexMouse = 0x6B025;
constexpr const char* kWheelModeButton = "C4";

// How the wheel answers the toggle's first press once back has been pressed.
enum class Way { Prompt, Late, Busy, Unanswered };

struct Wheel {
  const char* name;
  const char* features;  // corv-sim-receiver --pivex
  Way way;
  const char* late = "";  // pivexlate's milliseconds (hex)
};
void PrintTo(const Wheel& wheel, std::ostream* out) { *out << wheel.name; }

class WheelModeToggleRig : public SimulatedMouseAgentTest {
 protected:
  // `link`: corv-sim-receiver's options that serve the mouse elsewhere than on the receiver.
  void start(const Wheel& wheel, const std::vector<std::string>& link = {}) {
    ASSERT_NO_FATAL_FAILURE(serve(wheel, link));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(receiver->waitUntilDiverted(0xC4)) << agent->log();
    ASSERT_TRUE(receiver->waitUntilDiverted(0x53)) << agent->log();
    // The setup reads the wheel too: it ends before the test holds the wheel's answers.
    ASSERT_TRUE(agent->waitForLog("QBDravikDevice::onConnected ...End"));
  }
  // The simulator with the mouse, Back's settings stored; no agent yet.
  void serve(const Wheel& wheel, const std::vector<std::string>& link) {
    ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}, kPivexMouse));
    std::filesystem::create_directories(folder());
    std::vector<std::string> arguments{"--model", "0:0x6B025:Sim Pivex", "--pivex", std::string("0:") + wheel.features};
    arguments.insert(arguments.end(), link.begin(), link.end());
    receiver = std::make_unique<ControlledReceiver>(folder(), arguments);
    ASSERT_TRUE(receiver->ready());
  }
  void startAgent() {
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder().string());
  }
  std::filesystem::path folder() const { return home / "devices"; }
  void click(const std::string& control) {
    ASSERT_TRUE(receiver->command("press 0 " + control));
    ASSERT_TRUE(receiver->command("release 0 " + control));
  }
  // Waits until the wheel holds exactly one request (the toggle asks one thing at a time).
  bool holdsOne() {
    return eventually([&] { return receiver->pivexHeld() != 0; }) && receiver->pivexHeld() == 1;
  }
  // The mode stored for the mouse, as the settings window reads it; -1 when none is.
  int stored() {
    ipc::DaemonAccessClient client(session->address());
    return static_cast<int>(client.getDeviceSettingsUnitId(kPivexMouse, sim::pairedDeviceUnitId(0, 0xB025))
                                .getInteger("pivexButtonWheelMode", -1));
  }
  // Back typed its chord this many times in all.
  bool backTyped(std::size_t times) {
    return eventually([&] {
      std::size_t downs = 0;
      for (const std::string& line : readLines(injectLog))
        if (line.find("\"code\":\"KEY_T\",\"value\":1") != std::string::npos) ++downs;
      return downs == times;
    });
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

class WheelModeToggleProcessTest : public WheelModeToggleRig, public ::testing::WithParamInterface<Wheel> {};

TEST_P(WheelModeToggleProcessTest, PressesGoFirstTheStoredModeIsTheWheelsAndTheAgentEnds) {
  const Wheel& wheel = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(wheel));
  ASSERT_EQ(receiver->wheelMode(), 2);
  const int before = stored();

  // The toggle's first request held back: back is handled meanwhile.
  ASSERT_TRUE(receiver->command("pivex 0 1"));
  ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
  ASSERT_TRUE(holdsOne()) << "the toggle did not ask the wheel: " << agent->log();
  ASSERT_NO_FATAL_FAILURE(click("53"));
  ASSERT_TRUE(backTyped(1)) << "back was not handled while the toggle's request was unanswered";
  EXPECT_EQ(stored(), before);

  if (wheel.way == Way::Unanswered) {
    // The read answered, the write held: the agent ends with it unanswered.
    ASSERT_TRUE(receiver->command("pivex 0 1"));
    ASSERT_TRUE(holdsOne()) << "the toggle did not write the wheel";
    ASSERT_NO_FATAL_FAILURE(click("53"));
    ASSERT_TRUE(backTyped(2)) << "back was not handled while the toggle's write was unanswered";
    EXPECT_EQ(stored(), before);
    agent->signal(SIGTERM);
    EXPECT_EQ(agent->wait(), 0) << agent->log();
    EXPECT_EQ(receiver->wheelMode(), 2);
    return;
  }
  if (wheel.way == Way::Busy) {
    ASSERT_TRUE(receiver->command("pivex 0 2"));
    ASSERT_TRUE(agent->waitForLog("the wheel did not take mode 1"));
    EXPECT_EQ(receiver->wheelMode(), 2);
    EXPECT_EQ(stored(), before) << "a mode the wheel refused is stored";
  } else {
    ASSERT_TRUE(receiver->command(wheel.way == Way::Late ? std::string("pivexlate 0 ") + wheel.late : "pivex 0 0"));
    ASSERT_TRUE(eventually([&] { return stored() == 1; })) << "stored " << stored() << "\n" << agent->log();
    EXPECT_EQ(receiver->wheelMode(), 1);

    // Two presses: the second's read comes after the first's write, so it reads the mode the
    // first left; the wheel goes to ratchet and back to free spin.
    ASSERT_TRUE(receiver->command("pivex 0 1"));
    ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
    ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
    for (const char* request : {"first read", "first write", "second read", "second write"}) {
      SCOPED_TRACE(request);
      ASSERT_TRUE(holdsOne()) << agent->log();
      ASSERT_TRUE(receiver->command("pivex 0 1"));
    }
    ASSERT_TRUE(receiver->command("pivex 0 0"));
    ASSERT_TRUE(eventually([&] { return receiver->wheelMode() == 1 && stored() == 1 && receiver->pivexHeld() == 0; }))
        << "wheel " << receiver->wheelMode() << ", stored " << stored();
  }
  // With a request unanswered.
  ASSERT_TRUE(receiver->command("pivex 0 1"));
  ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
  ASSERT_TRUE(holdsOne());
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelModeToggleProcessTest,
    ::testing::Values(Wheel{"PivexAlonePrompt", "2110", Way::Prompt}, Wheel{"PivexAloneLate", "2110", Way::Late, "1F4"},
                      Wheel{"PivexAloneLater", "2110", Way::Late, "7D0"}, Wheel{"PivexAloneBusy", "2110", Way::Busy},
                      Wheel{"PivexAloneUnanswered", "2110", Way::Unanswered},
                      Wheel{"WithTorquePrompt", "2111", Way::Prompt}, Wheel{"WithTorqueLate", "2111", Way::Late, "1F4"},
                      Wheel{"WithTorqueLater", "2111", Way::Late, "7D0"}, Wheel{"WithTorqueBusy", "2111", Way::Busy},
                      Wheel{"WithTorqueUnanswered", "2111", Way::Unanswered},
                      Wheel{"BothPrompt", "2110+2111", Way::Prompt}),
    [](const auto& info) { return std::string(info.param.name); });

// The links a Pivex mouse comes on: paired to the receiver, on its own USB cable, over
// Bluetooth; each mouse carries configuration change (0x0020), whose cookie the library
// clears as it shuts down.
struct Link {
  const char* name;
  std::vector<std::string> served;  // corv-sim-receiver's options for it
};
void PrintTo(const Link& link, std::ostream* out) { *out << link.name; }

// What waits for the wheel when SIGTERM comes: the toggle's read on its first try or being
// tried again, or the connection's setup, which reads the wheel too, being tried again.
enum class Waiting { ToggleFirstTry, Toggle, Setup };

class SilentWheelShutdownTest : public WheelModeToggleRig,
                                public ::testing::WithParamInterface<std::tuple<Link, Waiting>> {};

// The wheel's answer does not come and the library would try the read again for about a
// minute: SIGTERM cancels it, on every link (on its first try, once the answer's wait is
// over). The agent ends cleanly before the wheel meets another try of the read (but the one
// that may be on its way as the signal comes).
TEST_P(SilentWheelShutdownTest, SigtermCancelsTheUnansweredReadAndTheAgentEnds) {
  const auto& [link, waiting] = GetParam();
  const Wheel wheel{"PivexAlone", "2110", Way::Unanswered};
  if (waiting != Waiting::Setup) {
    ASSERT_NO_FATAL_FAILURE(start(wheel, link.served));
    ASSERT_TRUE(receiver->command("pivex 0 1"));
    ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
    ASSERT_TRUE(holdsOne()) << "the toggle did not ask the wheel: " << agent->log();
  } else {
    ASSERT_NO_FATAL_FAILURE(serve(wheel, link.served));
    ASSERT_TRUE(receiver->command("pivex 0 1"));
    ASSERT_NO_FATAL_FAILURE(startAgent());
  }
  if (waiting != Waiting::ToggleFirstTry) {  // its tries have begun
    ASSERT_TRUE(eventually([&] { return receiver->pivexHeld() >= 2; })) << agent->log();
  }
  const int triesAtSignal = receiver->pivexHeld();
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_LE(receiver->pivexHeld(), triesAtSignal + 1) << "the read was tried again after SIGTERM: " << agent->log();
  EXPECT_EQ(receiver->wheelMode(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SilentWheelShutdownTest,
    ::testing::Combine(::testing::Values(Link{"Receiver", {"--cookie", "0"}},
                                         Link{"UsbCable", {"--cookie", "0", "--direct", "0:usb"}},
                                         Link{"Bluetooth", {"--cookie", "0", "--direct", "0:bluetooth"}}),
                       ::testing::Values(Waiting::ToggleFirstTry, Waiting::Toggle, Waiting::Setup)),
    [](const auto& info) {
      const Waiting waiting = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + (waiting == Waiting::ToggleFirstTry ? "ToggleFirstTry"
                                                          : waiting == Waiting::Toggle       ? "ToggleRead"
                                                                                             : "SetupRead");
    });

// SIGTERM while the toggle's read waits on its first try for an answer the wheel holds
// back: the library's shutdown, which clears the mouse's configuration cookie, waits for
// that one answer first, and the bus is served meanwhile.
// The wheel answers only once a call made after the shutdown began has been answered, so
// the shutdown cannot end before it but by the read's own time-out (3 s from the press).
TEST_F(WheelModeToggleRig, TheBusIsServedWhileTheShutdownWaitsForTheWheelsAnswer) {
  ASSERT_NO_FATAL_FAILURE(start(Wheel{"PivexAlone", "2110", Way::Unanswered}, {"--cookie", "0"}));
  ipc::DaemonAccessClient client(session->address());
  // The agent may set the mouse up before it is on the bus.
  ASSERT_TRUE(eventually([&] {
    try {
      return !client.getDaemonVersion().empty();
    } catch (const sdbus::Error&) {
      return false;
    }
  })) << agent->log();
  ASSERT_TRUE(receiver->command("pivex 0 1"));
  ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
  ASSERT_TRUE(holdsOne()) << "the toggle did not ask the wheel: " << agent->log();
  agent->signal(SIGTERM);
  ASSERT_TRUE(agent->waitForLog("before cdevio.reset()")) << agent->log();
  try {
    EXPECT_FALSE(client.getDaemonVersion().empty());
  } catch (const sdbus::Error& e) {
    ADD_FAILURE() << "the agent did not answer while the library shut down: " << e.what() << "\n" << agent->log();
  }
  const std::string log = agent->log();
  EXPECT_EQ(log.find("after cdevio.reset()"), std::string::npos)
      << "the call was answered only after the library's shutdown\n"
      << log;
  ASSERT_TRUE(receiver->command("pivex 0 0"));
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_NE(agent->log().find("applicationWillTerminate] end"), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
