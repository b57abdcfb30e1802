// The running agent while the simulated mouse answers Busy (8) after it lost its link and
// its configuration: the agent's bus is answered all along, SIGTERM ends the agent with its
// termination steps while the mouse is still busy, and once the mouse answers again its
// controls are diverted again. "While the mouse is still busy" is the simulator's count of
// Busy answers still to come, never a time.
//
// The mouse's setup after the reconnection is one reporting write, which the device
// library tries ten times with growing delays between (5 s in all); a setup the mouse was
// busy through runs again later. The mouse answers Busy 200 times: twenty setups fail
// before one is answered. The delays (the library's and those between setups) are
// shortened to a hundredth where the test only needs the series to end.
//
// The same holds for the other work that writes to the mouse: a settings change sent over
// the bus while no setup runs, and the setup of a mouse the agent meets for the first time.
// There the mouse answers Busy fewer times than the library tries one request, at the
// library's full delays: the write goes through once the mouse answers.
//
// And a receiver that goes away as the agent is told to end does not hold the agent's end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <utility>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"

namespace agent::testing {
namespace {

constexpr unsigned kBack = 0x53;
constexpr int kBusyAnswers = 200;

class BusyDeviceProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped()) return;
    ::setenv("CORV_DEVICE_RETRY_DELAY_PERCENT", retryDelayPercent(), 1);
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiver->ready());
    ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
  }
  void TearDown() override {
    ::unsetenv("CORV_DEVICE_RETRY_DELAY_PERCENT");
    SimulatedMouseAgentTest::TearDown();
  }
  virtual const char* retryDelayPercent() const { return "1"; }

  // The mouse becomes busy, loses its link and its configuration, and comes back: the
  // agent's connection pass meets the Busy answers. Returns once the first was given.
  void reconnectBusyMouseWithLostConfiguration() {
    ASSERT_TRUE(receiver->command("busy 0 " + hexCount(kBusyAnswers)));
    ASSERT_TRUE(receiver->command("disconnect 0"));
    ASSERT_TRUE(receiver->command("forget 0"));
    ASSERT_EQ(receiver->reporting(kBack), 0);
    ASSERT_TRUE(receiver->command("connect 0"));
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         std::chrono::steady_clock::now() < until && receiver->busyLeft() == kBusyAnswers;)
      std::this_thread::sleep_for(5ms);
    ASSERT_LT(receiver->busyLeft(), kBusyAnswers) << "the agent sent the mouse nothing\n" << agent->log();
  }
  static std::string hexCount(int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", count);
    return text;
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(BusyDeviceProcessTest, EveryCallIsAnsweredDuringTheBusySeriesAndTheMouseIsDivertedOnceItAnswers) {
  const int writesBefore = receiver->writes(kBack);
  ASSERT_NO_FATAL_FAILURE(reconnectBusyMouseWithLostConfiguration());
  ipc::DaemonAccessClient client(session->address());
  int answeredWhileBusy = 0;
  for (int left = receiver->busyLeft(); left != 0; left = receiver->busyLeft()) {
    ASSERT_GT(left, 0) << "no answer from the simulator";
    ASSERT_FALSE(client.getDaemonVersion().empty()) << agent->log();
    // Still busy after the answer: the call was served in the middle of the series.
    if (receiver->busyLeft() > 0) ++answeredWhileBusy;
  }
  EXPECT_GT(answeredWhileBusy, 0) << "no call was answered while the mouse was busy\n" << agent->log();
  ASSERT_TRUE(receiver->waitForWritesAfter(kBack, writesBefore)) << agent->log();
  EXPECT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
  EXPECT_FALSE(client.getDaemonVersion().empty());
}

// The library's full delays: the agent is given seconds of Busy answers to end within.
class BusyDeviceAtFullDelaysProcessTest : public BusyDeviceProcessTest {
 protected:
  const char* retryDelayPercent() const override { return "100"; }
};

TEST_F(BusyDeviceAtFullDelaysProcessTest, SigtermDuringTheBusySeriesEndsTheAgentWithItsTerminationSteps) {
  ASSERT_NO_FATAL_FAILURE(reconnectBusyMouseWithLostConfiguration());
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  const std::string log = agent->log();
  EXPECT_NE(log.find("before cdevio.reset()"), std::string::npos) << log;
  EXPECT_NE(log.find("applicationWillTerminate] end"), std::string::npos) << log;
  // Ended before the mouse gave all its Busy answers.
  EXPECT_GT(receiver->busyLeft(), 0) << log;
}

// The receiver goes away at the moment the agent gets SIGTERM (the simulator stopped, its
// files removed): the agent still runs its termination steps and ends with 0, in about the
// time it takes without the removal. The bound is a guard against a wait on the gone
// receiver, not a measure; the time it took is printed.
class ReceiverGoingProcessTest : public BusyDeviceProcessTest {
 protected:
  // SIGTERM to the agent, the receiver going with `receiverGoes`: the agent's exit status
  // and how long it took to end.
  std::pair<int, std::chrono::milliseconds> terminate(bool receiverGoes) {
    const auto start = std::chrono::steady_clock::now();
    if (receiverGoes) receiver->signal(SIGTERM);
    agent->signal(SIGTERM);
    const int status = agent->wait();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("the agent ended %lld ms after SIGTERM, its receiver %s\n", static_cast<long long>(took.count()),
                receiverGoes ? "going at the same moment" : "staying");
    return {status, took};
  }
};

TEST_F(ReceiverGoingProcessTest, SigtermAsTheReceiverGoesEndsTheAgentWithItsTerminationSteps) {
  const auto [status, took] = terminate(true);
  ASSERT_EQ(status, 0) << agent->log();
  const std::string log = agent->log();
  EXPECT_NE(log.find("after cdevio.reset()"), std::string::npos) << log;
  EXPECT_NE(log.find("applicationWillTerminate] end"), std::string::npos) << log;
  EXPECT_LT(took, std::chrono::seconds(5)) << log;
}

TEST_F(ReceiverGoingProcessTest, SigtermWithTheReceiverStayingEndsTheAgentAsPromptly) {
  const auto [status, took] = terminate(false);
  ASSERT_EQ(status, 0) << agent->log();
  EXPECT_LT(took, std::chrono::seconds(5)) << agent->log();
}

// Counts the bus calls answered while the mouse still owes Busy answers, calling until it
// owes none. Fails when the simulator stops answering.
int callsAnsweredWhileBusy(ControlledReceiver& receiver, const std::string& address, const AgentProcess& agent) {
  ipc::DaemonAccessClient client(address);
  int answeredWhileBusy = 0;
  for (int left = receiver.busyLeft(); left != 0; left = receiver.busyLeft()) {
    EXPECT_GT(left, 0) << "no answer from the simulator";
    if (left < 0) return answeredWhileBusy;
    EXPECT_FALSE(client.getDaemonVersion().empty()) << agent.log();
    if (receiver.busyLeft() > 0) ++answeredWhileBusy;
  }
  return answeredWhileBusy;
}

// Waits (bounded) until the mouse has given `given` of its `busy` Busy answers.
bool waitForBusyAnswers(ControlledReceiver& receiver, int busy, int given) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    const int left = receiver.busyLeft();
    if (left >= 0 && left <= busy - given) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}
bool waitForFirstBusyAnswer(ControlledReceiver& receiver, int busy) { return waitForBusyAnswers(receiver, busy, 1); }

// Fewer Busy answers than the library's ten tries of one request.
constexpr int kFewBusyAnswers = 6;
constexpr std::uint32_t kMouseUnitId = 0x5C408200;  // 0x5C, the product id, slot 0

// An agent that serves the mouse with no stored settings: Back is not diverted.
class BusyMouseSettingsProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped()) return;
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiver->ready());
  }
  void startAgent() {
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log",
                                           (home / "devices").string());
  }
  // Until the agent answers on the bus (bounded).
  bool waitUntilOnTheBus() {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        if (!ipc::DaemonAccessClient(session->address()).getDaemonVersion().empty()) return true;
      } catch (const sdbus::Error&) {
        std::this_thread::sleep_for(5ms);
      }
    }
    return false;
  }
  // Until the agent lists the mouse and its connection pass has ended.
  bool waitForMouse() {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        ipc::DaemonAccessClient client(session->address());
        for (const auto& device : client.getDeviceInfoList())
          if (device.getInteger("unitId") == kMouseUnitId) return agent->waitForLog("QBDravikDevice::onConnected ...End");
      } catch (const sdbus::Error&) {
        // not on the bus yet
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(BusyMouseSettingsProcessTest, ASettingsChangeWhileNoSetupRunsLeavesTheBusAnsweredWhileTheMouseIsBusy) {
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(waitForMouse()) << agent->log();
  ASSERT_EQ(receiver->reporting(kBack) & 0x01, 0);
  ipc::DaemonAccessClient client(session->address());
  plist::Dictionary settings = client.getDeviceSettingsUnitId(kMouseModelId, kMouseUnitId);
  plist::Dictionary controls;
  if (const plist::Dictionary* stored = settings.getDict("controlIDPreferences")) controls = *stored;
  controls.set("0x53", backTypesCtrlShiftT());
  settings.set("controlIDPreferences", controls);

  ASSERT_TRUE(receiver->command("busy 0 " + std::to_string(kFewBusyAnswers)));
  client.setDeviceSettingsUnitIdSettings(kMouseModelId, kMouseUnitId, settings);
  ASSERT_TRUE(waitForFirstBusyAnswer(*receiver, kFewBusyAnswers)) << "the agent wrote nothing\n" << agent->log();
  EXPECT_GT(callsAnsweredWhileBusy(*receiver, session->address(), *agent), 0)
      << "no call was answered while the mouse was busy\n" << agent->log();
  EXPECT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
}

// A mouse the agent meets for the first time, busy with its special keys or with every
// request of its features (the parameter).
class FirstMetBusyMouseProcessTest : public BusyMouseSettingsProcessTest,
                                     public ::testing::WithParamInterface<const char*> {};

// The mouse is there when the agent starts: what the agent reads and writes of it (its
// support check, its features, its first setup) leaves the bus answered.
TEST_P(FirstMetBusyMouseProcessTest, TheFirstSetupOfAMouseMetForTheFirstTimeLeavesTheBusAnsweredWhileItIsBusy) {
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
  ASSERT_TRUE(receiver->command(std::string(GetParam()) + " 0 " + std::to_string(kFewBusyAnswers)));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(waitForFirstBusyAnswer(*receiver, kFewBusyAnswers)) << "the agent sent the mouse nothing\n" << agent->log();
  // The agent may reach the mouse before it is on the bus: calls start once it is.
  ASSERT_TRUE(waitUntilOnTheBus()) << agent->log();
  EXPECT_GT(callsAnsweredWhileBusy(*receiver, session->address(), *agent), 0)
      << "no call was answered while the mouse was busy\n" << agent->log();
  EXPECT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
}

// The mouse's link comes up after the agent started: what the agent reads and writes of
// it as it arrives leaves the bus answered.
TEST_P(FirstMetBusyMouseProcessTest, AMouseFirstMetWhenItsLinkComesUpIsSetUpWhileTheBusIsAnswered) {
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
  ASSERT_TRUE(receiver->command("disconnect 0"));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(waitUntilOnTheBus()) << agent->log();
  ASSERT_TRUE(receiver->command(std::string(GetParam()) + " 0 " + std::to_string(kFewBusyAnswers)));
  ASSERT_TRUE(receiver->command("connect 0"));
  ASSERT_TRUE(waitForFirstBusyAnswer(*receiver, kFewBusyAnswers)) << "the agent sent the mouse nothing\n" << agent->log();
  EXPECT_GT(callsAnsweredWhileBusy(*receiver, session->address(), *agent), 0)
      << "no call was answered while the mouse was busy\n" << agent->log();
  EXPECT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
}

// SIGTERM while the library still tries a mouse that came back busy with everything: the
// library's shutdown no longer waits for the tries, every call made meanwhile is answered
// until the agent leaves the bus, and the agent goes through its termination steps. (That
// the bus is served while the shutdown waits is shown where it has something to wait for:
// an answer held back on its first try.)
TEST_F(BusyMouseSettingsProcessTest, SigtermWhileTheLibraryTriesABusyMouseEndsTheAgentWithTheBusAnswered) {
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
  // The mouse comes back without its configuration, busy with everything.
  ASSERT_TRUE(receiver->command("busyall 0 C8"));
  ASSERT_TRUE(receiver->command("disconnect 0"));
  ASSERT_TRUE(receiver->command("forget 0"));
  ASSERT_TRUE(receiver->command("connect 0"));
  // A few answers into the series: the library waits longer between its tries each time.
  ASSERT_TRUE(waitForBusyAnswers(*receiver, 200, 6)) << "the agent sent the mouse nothing\n" << agent->log();
  ipc::DaemonAccessClient client(session->address());
  ASSERT_FALSE(client.getDaemonVersion().empty());
  agent->signal(SIGTERM);
  try {
    for (;;) ASSERT_FALSE(client.getDaemonVersion().empty());
  } catch (const sdbus::Error&) {
    // the agent has left the bus
  }
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  const std::string log = agent->log();
  EXPECT_NE(log.find("after cdevio.reset()"), std::string::npos) << log;
  EXPECT_NE(log.find("applicationWillTerminate] end"), std::string::npos) << log;
}

// A mouse of three host slots, which the settings window asks for the slot it is on.
class MultiHostMouseProcessTest : public BusyMouseSettingsProcessTest {
 protected:
  void SetUp() override {
    BusyMouseSettingsProcessTest::SetUp();
    if (IsSkipped()) return;
    receiver.reset();
    auto arguments = ControlledReceiver::mouseInSlot0();
    arguments.insert(arguments.end(), {"--hosts", "0"});
    receiver = std::make_unique<ControlledReceiver>(home / "devices", arguments);
    ASSERT_TRUE(receiver->ready());
  }
};

// The slot is read from the mouse: a mouse busy with the read leaves the bus answered, and
// the caller gets the slot once the mouse answers.
TEST_F(MultiHostMouseProcessTest, TheCurrentHostIsReadFromABusyMouseWhileTheBusIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(waitForMouse()) << agent->log();
  const int onHost = receiver->currentHost();
  ASSERT_GE(onHost, 0);
  ASSERT_TRUE(receiver->command("busyall 0 " + std::to_string(kFewBusyAnswers)));
  auto index = std::async(std::launch::async, [address = session->address()] {
    ipc::DaemonAccessClient client(address);
    std::int32_t value = -2;
    client.call(
        ipc::DaemonAccessClient::kInterface, "getCurrentHostIndexForPidUnitId",
        [](sdbus::Message& m) { m << kMouseModelId << kMouseUnitId; }, [&value](sdbus::Message& m) { m >> value; });
    return value;
  });
  ASSERT_TRUE(waitForFirstBusyAnswer(*receiver, kFewBusyAnswers)) << "the agent sent the mouse nothing\n" << agent->log();
  EXPECT_GT(callsAnsweredWhileBusy(*receiver, session->address(), *agent), 0)
      << "no call was answered while the mouse was busy\n" << agent->log();
  ASSERT_EQ(index.wait_for(kGuard), std::future_status::ready) << agent->log();
  EXPECT_EQ(index.get(), onHost) << agent->log();
}

INSTANTIATE_TEST_SUITE_P(BusyWith, FirstMetBusyMouseProcessTest, ::testing::Values("busy", "busyall"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace agent::testing
