// The agent's cross-computer control through its process and bus, as the settings window
// calls it: a mouse of a cross-computer model with three host slots on the simulated
// receiver gets its configuration stored and posted at its first arrival, and a command of
// the window is carried out and reset.

#include <gtest/gtest.h>

#include <string>

#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"

namespace agent::testing {
namespace {

class TravexAgentProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address()));
  }

  CrossComputerMouseAgent mouse;
};

TEST_F(TravexAgentProcessTest, ConfigurationIsStoredAndACommandOfTheWindowIsResetOnceCarriedOut) {
  // A mouse met for the first time: its new settings get the device objects' defaults, so
  // its connection finds this computer's slot (0 on this receiver) and its setup stores the
  // configuration, this computer on slot 0.
  auto settings = mouse.settingsWhen([](const plist::Dictionary& s) {
    return s.getInteger("pairedHostIndex", -1) == 0 && CrossComputerMouseAgent::thisComputerTakesPart(s);
  });
  ASSERT_TRUE(settings) << mouse.log();
  EXPECT_FALSE(CrossComputerMouseAgent::ownEntry(*settings)->getString("host_id").empty());
  EXPECT_EQ(settings->getInteger("travexCommand", 99), 0);
  // ... and tells the window of it.
  auto posted = mouse.notes->waitFor([&](const ipc::Notification& n) {
    const plist::Dictionary* data = n.userInfo.getDict("data");
    return n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == 7 &&
           n.userInfo.getInteger("unitId") == mouse.unitId && data && data->getDict("travexSettings");
  });
  ASSERT_TRUE(posted) << mouse.log();

  // Start discovery, as the window asks: the window stores the command, the agent carries
  // it out in the setup that follows and sets it back to 0.
  mouse.store(plist::Dictionary{{"travexCommand", 1},
                                 {"travexCommandParameters", plist::Dictionary{{"travexCommandParameterForce", true}}}});
  auto reset = mouse.settingsWhen([](const plist::Dictionary& s) { return s.getInteger("travexCommand", -1) == 0; });
  ASSERT_TRUE(reset) << mouse.log();
}

}  // namespace
}  // namespace agent::testing
