// The first backups through the running agent: a verified account signed in while a
// simulated mouse is connected records the acknowledged verification and stores the mouse's
// first backup in the test's cloud data service; with "SSOAutobackups" off nothing is
// listed or stored. Restores of the mouse's settings from the cloud: whole, in part, failed,
// and a cancellation that comes after the end.

#include <algorithm>

#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"

namespace agent::testing {
namespace {

class FirstBackupProcessTest : public AccountProcessTest {
 protected:
  // The agent with the receiver's devices (by default the mouse alone), once it serves
  // `count` of them.
  void startWithMouse(const std::vector<std::string>& devices = ControlledReceiver::mouseInSlot0(),
                      std::size_t count = 1) {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder, devices);
    ASSERT_TRUE(receiver->ready());
    agentProcess = std::make_unique<AgentProcess>(home, buses->session.address(), buses->system.address(),
                                                  "agent.log", folder.string());
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        if (ipc::DaemonAccessClient(buses->session.address()).getDeviceInfoList().size() >= count) return;
      } catch (const sdbus::Error&) {
      }
      std::this_thread::sleep_for(20ms);  // not serving the devices yet
    }
    ADD_FAILURE() << "the agent does not serve the devices: " << agentProcess->log();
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

// The backup names the service was asked to store, decoded from their queries.
std::vector<std::string> storedNames(const std::vector<corv::testing::RecordedRequest>& stores) {
  std::vector<std::string> names;
  for (const auto& r : stores) {
    const auto at = r.query.find("name=");
    if (at == std::string::npos) continue;
    const std::string encoded = r.query.substr(at + 5, r.query.find('&', at) - at - 5);
    std::string name;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '%' && i + 2 < encoded.size()) {
        name += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        name += encoded[i] == '+' ? ' ' : encoded[i];
      }
    }
    names.push_back(name);
  }
  return names;
}

TEST_F(FirstBackupProcessTest, APassOverThreeDevicesCountsEachAndLeavesOutThoseBackedUpHere) {
  // The user-verification check is used up, so the sign-in's user information alone starts a pass.
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"sso.daemon.numOfChecksForVerifiedUser", 7}})
                  .ok());
  server.reply("/list", {200, "[]", {}, false});
  server.reply("/store", {200, "", {}, false});
  ASSERT_NO_FATAL_FAILURE(startWithMouse({"--device", "0:0x4082:Sim Mouse", "--device", "1:0x4088:Sim Mouse Two",
                                          "--device", "2:0x408A:Sim Keys:keyboard"},
                                         3));
  std::vector<std::string> products;
  for (const auto& device : ipc::DaemonAccessClient(buses->session.address()).getDeviceInfoList()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(device.getInteger("productId")));
    products.push_back(hex);
    EXPECT_NE(device.getInteger("unitId"), 0) << hex;
  }
  ASSERT_EQ(products.size(), 3u);
  // Each device's arrival has been seen by the automatic backups (and found no verified
  // account), so the sign-in's pass alone backs them up.
  ASSERT_TRUE(eventually([&] { return logged("SSO Backups: a device was connected.") >= 3; })) << agentProcess->log();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-P", "pass", true);
  ASSERT_TRUE(window.reply("WEB-P")) << agentProcess->log();
  const std::string ended = "-- initial device backup: 3 out of 3 devices processed";
  ASSERT_TRUE(agentProcess->waitForLog(ended)) << agentProcess->log();
  // One backup a model, each under unit 0.
  const auto first = storedNames(requestsTo("/store"));
  ASSERT_EQ(first.size(), 3u) << agentProcess->log();
  std::vector<std::string> storedProducts;
  for (const auto& name : first) {
    storedProducts.push_back(corv::ssoUtil::ssoBackup::getElementFromPath(name, 3));
    EXPECT_EQ(corv::ssoUtil::ssoBackup::getElementFromPath(name, 4), "0") << name;
  }
  std::vector<std::string> sortedStored = storedProducts;
  std::sort(sortedStored.begin(), sortedStored.end());
  std::sort(products.begin(), products.end());
  EXPECT_EQ(sortedStored, products);

  // Listed now: two of them from here, the third from another computer only.
  const std::string computer = corv::ssoUtil::ssoBackup::getElementFromPath(first[0], 2);
  std::string other = "/" + first[2];
  other.replace(other.find(computer), computer.size(), "0therc0mputer");
  server.reply("/list", {200, nlohmann::json{"/" + first[0], "/" + first[1], other}.dump(), {}, false});
  window.call("SSOGetInfo", strings({"INFO-P"}));
  ASSERT_TRUE(window.reply("INFO-P")) << agentProcess->log();
  ASSERT_TRUE(eventually([&] { return logged(ended) >= 2; })) << agentProcess->log();
  const auto all = storedNames(requestsTo("/store"));
  ASSERT_EQ(all.size(), 4u) << agentProcess->log();
  EXPECT_EQ(corv::ssoUtil::ssoBackup::getElementFromPath(all[3], 3), storedProducts[2]);
  expectNoSecretsLogged();
}

class RestoreProcessTest : public FirstBackupProcessTest {
 protected:
  // The mouse, connected, with a verified account signed in and no automatic backups.
  void signedInWithMouse() {
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                             plist::Dictionary{{"SSOAutobackups", false}})
                    .ok());
    ASSERT_NO_FATAL_FAILURE(startWithMouse());
    const auto devices = ipc::DaemonAccessClient(buses->session.address()).getDeviceInfoList();
    ASSERT_FALSE(devices.empty());
    productId = static_cast<std::uint32_t>(devices[0].getInteger("productId"));
    unitId = static_cast<std::uint32_t>(devices[0].getInteger("unitId"));
    window = std::make_unique<AccountWindow>(buses->session.address());
    webSignIn(*window, "WEB-R", "restore", true);
    const auto reply = window->reply("WEB-R");
    ASSERT_TRUE(reply && reply->getBool("succeeded")) << agentProcess->log();
  }
  std::optional<plist::Dictionary> restore(const std::string& path, const std::string& request) {
    window->call("SSORestoreBackUpForDeviceSerialPathRequest",
                 [&](sdbus::Message& m) { m << productId << unitId << path << request; });
    return window->reply(request);
  }
  std::size_t messagesUnder(const std::string& request) {
    std::size_t n = 0;
    for (const auto& m : window->messages()) n += m.getString("request") == request;
    return n;
  }
  static corv::testing::ScriptedReply fetched(const std::string& record) {
    return {200, nlohmann::json{{"data", record}}.dump(), {}, false};
  }
  std::unique_ptr<AccountWindow> window;
  std::uint32_t productId = 0;
  std::uint32_t unitId = 0;
};

// A listed path, with its leading "/".
constexpr const char* kListedBackup = "/Linux/12/c0ffee/24082/0/20261102T101500Z/quill-desk::Quillmere::QM-7::";

TEST_F(RestoreProcessTest, ARestoreRepliesWholePartialOrFailedAndStoresWhatItRestored) {
  ASSERT_NO_FATAL_FAILURE(signedInWithMouse());
  struct Case {
    const char* what;
    corv::testing::ScriptedReply fetch;
    bool succeeded;
    std::int64_t code;
    const char* message;
    std::optional<bool> partial;
    std::vector<std::tuple<std::int64_t, std::string, std::string>> profiles;  // code, bundle id, name
    std::int64_t pointerSpeed;  // of the mouse's settings afterwards
  };
  const std::vector<Case> cases{
      {"all restored", fetched(R"({"pointerSpeed":7})"), true, 200, "Device settings restored successfully", false,
       {}, 7},
      {"a profile whose application is not here",
       fetched(R"({"pointerSpeed":9,"profiles":{"profileData":{"/gone/quill-notes.desktop":)"
               R"({"bundleId":"org.example.QuillNotes","name":"Quill Notes"}}}})"),
       true, 200, "Device settings restoration a partial success", true, {{401, "org.example.QuillNotes", "Quill Notes"}},
       9},
      {"the backup is gone", {404, R"({"error":"not found"})", {}, false}, false, 404, nullptr, std::nullopt, {}, 9},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.reply("/fetch", c.fetch);
    const std::string request = "RESTORE-" + std::to_string(++n);
    const auto reply = restore(kListedBackup, request);
    ASSERT_TRUE(reply) << agentProcess->log();
    EXPECT_EQ(reply->getBool("succeeded", !c.succeeded), c.succeeded) << reply->getString("error");
    const plist::Dictionary* info = reply->getDict("info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getString("trigger"), "restoreBackupForDevice");
    EXPECT_EQ(info->getInteger("model_id"), productId);
    EXPECT_EQ(info->getInteger("unit_id"), unitId);
    EXPECT_EQ(info->getInteger("error_code"), c.code);
    if (c.message) {
      EXPECT_EQ(info->getString("error_msg"), c.message);
    }
    EXPECT_EQ(info->contains("partial"), c.partial.has_value());
    if (c.partial) {
      EXPECT_EQ(info->getBool("partial", !*c.partial), *c.partial);
    }
    EXPECT_EQ(info->contains("profiles"), !c.profiles.empty());
    if (!c.profiles.empty()) {
      const plist::Value* profiles = info->get("profiles");
      ASSERT_TRUE(profiles && profiles->asArray());
      ASSERT_EQ(profiles->asArray()->size(), c.profiles.size());
      for (std::size_t i = 0; i < c.profiles.size(); ++i) {
        const plist::Dictionary* p = (*profiles->asArray())[i].asDict();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getInteger("code"), std::get<0>(c.profiles[i]));
        EXPECT_EQ(p->getString("bundleId"), std::get<1>(c.profiles[i]));
        EXPECT_EQ(p->getString("name"), std::get<2>(c.profiles[i]));
      }
    }
    EXPECT_EQ(ipc::DaemonAccessClient(buses->session.address())
                  .getDeviceSettingsUnitId(productId, unitId)
                  .getInteger("pointerSpeed"),
              c.pointerSpeed);
  }
  // The service was asked for the listed backup under its name without the leading "/".
  const auto fetches = requestsTo("/fetch");
  ASSERT_EQ(fetches.size(), cases.size());
  for (const auto& f : fetches)
    EXPECT_NE(f.query.find("name=Linux%2F12%2Fc0ffee%2F24082%2F0%2F20261102T101500Z"), std::string::npos) << f.query;
  expectNoSecretsLogged();
}

TEST_F(RestoreProcessTest, ACancellationAfterTheRestoreEndedChangesNothingLater) {
  ASSERT_NO_FATAL_FAILURE(signedInWithMouse());
  server.reply("/fetch", fetched(R"({"pointerSpeed":7})"));
  const auto first = restore(kListedBackup, "RESTORE-C");
  ASSERT_TRUE(first && first->getBool("succeeded")) << agentProcess->log();

  ipc::DaemonAccessClient(buses->session.address())
      .call(ipc::DaemonAccessClient::kInterface, "SSORequestCancelOperation",
            [](sdbus::Message& m) { m << std::string("RESTORE-C"); }, {});
  // The cancellation answers nothing and is not kept for a later operation under that id.
  server.reply("/fetch", fetched(R"({"pointerSpeed":11})"));
  EXPECT_EQ(messagesUnder("RESTORE-C"), 1u);
  const std::size_t seen = window->count(kAccountMessaging);
  window->call("SSORestoreBackUpForDeviceSerialPathRequest",
               [&](sdbus::Message& m) { m << productId << unitId << std::string(kListedBackup) << std::string("RESTORE-C"); });
  ASSERT_TRUE(window->waitForCount(kAccountMessaging, seen + 1)) << agentProcess->log();
  const auto messages = window->messages();
  ASSERT_EQ(messagesUnder("RESTORE-C"), 2u);
  const plist::Dictionary* second = messages.back().getDict("payload");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->getBool("succeeded")) << second->getString("error");
  EXPECT_EQ(ipc::DaemonAccessClient(buses->session.address())
                .getDeviceSettingsUnitId(productId, unitId)
                .getInteger("pointerSpeed"),
            11);
}

}  // namespace
}  // namespace agent::testing
