// The agent with a Secret Service that owns its name on the session bus and never answers
// any call, not even the opening of a session, while a mouse of a cross-computer model
// (three host slots) connects for the first time: the account's secrets and the mouse's
// identifier are both to be read from it. The agent answers every call of the window from
// its first moments on, through the mouse's first connection, and SIGTERM ends it while
// its secret stores still wait on the keyring.
//
// Each call is bounded by kCallGuard, far above what an answering agent takes and below
// the keyring's own bound (5 s), which a call that waited on the keyring would take.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/secrets/tests/FakeSecretService.h"

namespace agent::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kCallGuard{3000};
// How long the window keeps calling from the agent's start; the keyring's opens (5 s for
// each of the agent's two stores) and the mouse's first connection fall in it.
constexpr std::chrono::seconds kWindow{14};
// How long the agent may take to end on SIGTERM here.
constexpr std::chrono::seconds kEndGuard{6};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class MuteKeyringProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (auto why = secrets::testing::FakeSecretService::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    keyring = std::make_unique<secrets::testing::FakeSecretService>(session->address(), "mute");
    ASSERT_TRUE(keyring->waitUntilServing()) << "the test's Secret Service never took its name";
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder, crossComputerMouseInSlot0());
    ASSERT_TRUE(receiver->ready());
    started = Clock::now();
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
  }

  std::unique_ptr<secrets::testing::FakeSecretService> keyring;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
  Clock::time_point started;
};

TEST_F(MuteKeyringProcessTest, EveryCallIsAnsweredAtOnceFromTheStartAndThroughTheMousesFirstConnection) {
  ipc::DaemonAccessClient client(session->address(), kCallGuard);
  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  std::optional<double> firstAnswer, mouseSetUp;
  double slowest = 0;
  std::string slowestCall;
  int answered = 0;
  // Each call once the agent serves: its version, and the mouse's settings as the window
  // reads them (its configuration stored once its first connection is through).
  while (Clock::now() - started < kWindow || !mouseSetUp) {
    if (Clock::now() - started > kGuard) break;
    for (const char* call : {"getDaemonVersion", "getDeviceSettingsUnitId"}) {
      const auto asked = Clock::now();
      try {
        if (call == std::string("getDaemonVersion")) {
          client.getDaemonVersion();
        } else if (CrossComputerMouseAgent::thisComputerTakesPart(
                       client.getDeviceSettingsUnitId(kCrossComputerModel, unitId)) &&
                   !mouseSetUp) {
          mouseSetUp = secondsSince(started);
        }
      } catch (const sdbus::Error& e) {
        const bool unowned = e.getName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                             e.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner";
        if (unowned && !firstAnswer) {
          std::this_thread::sleep_for(20ms);  // the agent does not serve yet
          continue;
        }
        if (Clock::now() - asked >= kCallGuard) {
          ADD_FAILURE() << call << " was not answered within " << kCallGuard.count() << " ms, "
                        << secondsSince(started) << " s after the start\n"
                        << agent->log();
          return;
        }
        // An error answer is an answer (a device not met yet).
      }
      const double took = std::chrono::duration<double>(Clock::now() - asked).count();
      if (!firstAnswer) firstAnswer = secondsSince(started);
      ++answered;
      if (took > slowest) {
        slowest = took;
        slowestCall = std::string(call) + " at " + std::to_string(secondsSince(started)) + " s";
      }
    }
  }
  ASSERT_TRUE(firstAnswer) << "the agent never answered\n" << agent->log();
  EXPECT_TRUE(mouseSetUp) << "the mouse's first connection never stored its configuration\n" << agent->log();
  // A keyring the agent waited for would hold its first answer back by its bound at least.
  EXPECT_LT(*firstAnswer, 8.0) << "the agent served only " << *firstAnswer << " s after its start";
  std::printf("[ times ] first answer %.3f s after the start; mouse set up at %.3f s; %d calls answered, the slowest "
              "%.3f s (%s)\n",
              *firstAnswer, mouseSetUp.value_or(-1), answered, slowest, slowestCall.c_str());
  EXPECT_TRUE(keyring->held().empty());
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
}

// SIGTERM comes while the agent's secret stores wait on the keyring (each waits up to 5 s
// for its opening, one after the other): at the keyring's first call, and once the agent
// is up with the mouse set up. The agent ends at once, and with its usual status.
class MuteKeyringSigtermTest : public MuteKeyringProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MuteKeyringSigtermTest, SigtermWhileTheStoresWaitOnTheKeyringEndsTheAgent) {
  const bool whenUp = GetParam();
  bool ready = false;
  ipc::DaemonAccessClient client(session->address(), kCallGuard);
  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  while (!ready && Clock::now() - started < kGuard) {
    ready = !keyring->calls().empty();
    if (ready && whenUp) {
      try {
        ready = CrossComputerMouseAgent::thisComputerTakesPart(client.getDeviceSettingsUnitId(kCrossComputerModel, unitId));
      } catch (const sdbus::Error&) {
        ready = false;  // not serving yet
      }
    }
    if (!ready) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(ready) << (whenUp ? "the mouse was never set up" : "the agent never asked the keyring") << "\n"
                     << agent->log();
  const double signalled = secondsSince(started);
  const auto sent = Clock::now();
  agent->signal(SIGTERM);
  const int status = agent->wait();
  const double took = secondsSince(sent);
  std::printf("[ times ] SIGTERM %.3f s after the start (%s); the agent ended %.3f s later\n", signalled,
              whenUp ? "up, the mouse set up" : "the keyring's first call", took);
  EXPECT_EQ(status, 0) << agent->log();
  EXPECT_LT(took, double(kEndGuard.count())) << "the agent took " << took << " s to end on SIGTERM\n" << agent->log();
}

INSTANTIATE_TEST_SUITE_P(Moments, MuteKeyringSigtermTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnceUp" : "AtTheKeyringsFirstCall"; });

}  // namespace
}  // namespace agent::testing
