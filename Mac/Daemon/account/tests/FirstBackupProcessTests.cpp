// The first backups through the running agent: a verified account signed in while a
// simulated mouse is connected records the acknowledged verification and stores the mouse's
// first backup in the test's cloud data service; with "SSOAutobackups" off nothing is
// listed or stored.

#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"

namespace agent::testing {
namespace {

class FirstBackupProcessTest : public AccountProcessTest {
 protected:
  void startWithMouse() {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiver->ready());
    agentProcess = std::make_unique<AgentProcess>(home, buses->session.address(), buses->system.address(),
                                                  "agent.log", folder.string());
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        if (!ipc::DaemonAccessClient(buses->session.address()).getDeviceInfoList().empty()) return;
      } catch (const sdbus::Error&) {
      }
      std::this_thread::sleep_for(20ms);  // not serving the mouse yet
    }
    ADD_FAILURE() << "the agent does not serve the mouse: " << agentProcess->log();
  }
  std::vector<corv::testing::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<corv::testing::RecordedRequest> found;
    for (const auto& r : server.requests())
      if (r.path == path) found.push_back(r);
    return found;
  }
  void TearDown() override {
    AccountProcessTest::TearDown();
    receiver.reset();
  }
  std::unique_ptr<ControlledReceiver> receiver;
};

TEST_F(FirstBackupProcessTest, AVerifiedSignInWithTheMouseConnectedStoresItsFirstBackup) {
  server.reply("/list", {200, "[]", {}, false});
  server.reply("/store", {200, "", {}, false});
  startWithMouse();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-B1", "backup1", true);
  const auto reply = window.reply("WEB-B1");
  ASSERT_TRUE(reply && reply->getBool("succeeded")) << agentProcess->log();

  const plist::Dictionary global = globalSettingsOnce([](const plist::Dictionary& g) {
    return g.getDict("sso.acknowledged.verifications") != nullptr;
  });
  ASSERT_TRUE(global.getDict("sso.acknowledged.verifications")) << agentProcess->log();
  EXPECT_TRUE(global.getDict("sso.acknowledged.verifications")->getBool(kTestEmail));

  bool stored = false;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !stored && std::chrono::steady_clock::now() < until;) {
    stored = !requestsTo("/store").empty();
    if (!stored) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(stored) << agentProcess->log();
  const auto store = requestsTo("/store").front();
  // Named "Linux/<version>/<computer>/<product>/0/<time>/<machine name>", per model.
  char product[16];
  std::snprintf(product, sizeof product, "%x", kMouseModelId);
  EXPECT_NE(store.query.find("name=Linux"), std::string::npos) << store.query;
  EXPECT_NE(store.query.find(std::string("%2F") + product + "%2F0%2F"), std::string::npos) << store.query;
  EXPECT_FALSE(requestsTo("/list").empty());
  expectNoSecretsLogged();
}

TEST_F(FirstBackupProcessTest, WithAutomaticBackupsOffNothingIsListedOrStored) {
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"SSOAutobackups", false}})
                  .ok());
  server.reply("/list", {200, "[]", {}, false});
  server.reply("/store", {200, "", {}, false});
  startWithMouse();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-B2", "backup2", true);
  ASSERT_TRUE(window.reply("WEB-B2")) << agentProcess->log();
  ASSERT_TRUE(agentProcess->waitForLog("-- automatic backups are NOT enabled. Cannot perform first device backups."))
      << agentProcess->log();
  EXPECT_TRUE(requestsTo("/list").empty());
  EXPECT_TRUE(requestsTo("/store").empty());
}

}  // namespace
}  // namespace agent::testing
