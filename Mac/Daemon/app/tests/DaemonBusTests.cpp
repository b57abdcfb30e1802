// The settings-interface server on a private session bus, called through the client
// library and raw calls: every method of both interfaces with good and with bad
// arguments, results of the main methods, and calls of another user refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <future>
#include <thread>

#include "Mac/Daemon/app/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "testing/agent/ServedAgent.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace agent::testing {
namespace {

class DaemonBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
  }
  std::unique_ptr<ipc::testing::PrivateBus> bus;
};

// Splits a signature into its complete types.
std::vector<std::string> completeTypes(const std::string& signature) {
  std::vector<std::string> out;
  for (size_t i = 0; i < signature.size();) {
    size_t j = i;
    while (signature[j] == 'a') ++j;
    if (signature[j] == '{' || signature[j] == '(') {
      int depth = 0;
      do {
        if (signature[j] == '{' || signature[j] == '(') ++depth;
        if (signature[j] == '}' || signature[j] == ')') --depth;
        ++j;
      } while (depth > 0);
    } else {
      ++j;
    }
    out.push_back(signature.substr(i, j - i));
    i = j;
  }
  return out;
}

// Writes a plain value of each argument type (a backup's name is a cloud identifier).
void writeArguments(sdbus::Message& m, const std::string& signature, const std::string& method) {
  bool backupNamed = method.find("BackUpAtPath") == std::string::npos && method.find("SerialPath") == std::string::npos;
  for (const auto& type : completeTypes(signature)) {
    if (type == "s" && !backupNamed) {
      m << std::string("backups/sample");
      backupNamed = true;
      continue;
    }
    if (type == "u") m << std::uint32_t(0x4082);
    else if (type == "i") m << std::int32_t(1);
    else if (type == "x") m << std::int64_t(1);
    else if (type == "b") m << false;
    else if (type == "d") m << 1.0;
    else if (type == "s") m << std::string();
    else if (type == "ay") m << std::vector<std::uint8_t>{1, 2, 3};
    else if (type == "a{sv}") ipc::writeDictionary(m, plist::Dictionary{{"key", 1}});
    else if (type == "aa{sv}") ipc::writeDictionaries(m, {plist::Dictionary{{"key", 1}}});
    else FAIL() << "no sample for argument type " << type;
  }
}

TEST_F(DaemonBusTest, EveryMethodOfBothInterfacesAnswersGoodArgumentsAndRefusesBadOnes) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  const auto methods = DaemonAccessServer::methods();
  ASSERT_EQ(methods.size(), 89u);  // 72 + 18, less the timer set-up that takes a block
  int newSoftware = 0;
  for (const auto& method : methods) {
    SCOPED_TRACE(method.name);
    if (method.interface == kDaemonAccessNewSoftwareInterface) ++newSoftware;
    std::string answered;
    EXPECT_NO_THROW(client.call(
        method.interface, method.name, [&](sdbus::Message& m) { writeArguments(m, method.inSignature, method.name); },
        [&](sdbus::Message& m) {
          std::string type, contents;
          m.peekType(type, contents);
          answered = type;
        }));
    if (!method.outSignature.empty()) {
      EXPECT_EQ(answered, method.outSignature.substr(0, 1));
    }

    // One argument of the wrong type: refused as invalid, before the method does anything.
    if (method.inSignature.empty()) continue;
    try {
      client.call(method.interface, method.name, [](sdbus::Message& m) { m << std::string("bad") << 7.5; }, {});
      ADD_FAILURE() << "a call with bad arguments was answered";
    } catch (const sdbus::Error& e) {
      EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
  }
  EXPECT_EQ(newSoftware, 17);
}

TEST_F(DaemonBusTest, SettingsRoundTripAndAbsentResultsCarryTheirFlag) {
  ServedAgent agent(bus->address());
  ipc::DaemonAccessClient client(bus->address());
  EXPECT_EQ(client.getDaemonVersion(), "10.26.0");

  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}});
  // A oneway call is done when a later call is answered: calls are served in order.
  auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  EXPECT_EQ(global.getBool("lowBatteryOsd", true), false);

  EXPECT_EQ(client.getDeviceInfoByPid(0x4082), std::nullopt);
  EXPECT_TRUE(client.getDeviceInfoList().empty());

  std::optional<std::string> path;
  client.call(kDaemonAccessInterface, "getPackagePathForDeviceIdForExtendedModelId",
              [](sdbus::Message& m) { m << std::uint32_t(0x1234) << std::uint32_t(2); },
              [&](sdbus::Message& m) { path = ipc::DaemonAccessClient::readOptionalString(m); });
  ASSERT_TRUE(path);
  EXPECT_THAT(*path, ::testing::EndsWith("/DeviceData/0x00001234_0x0002"));

  // Manifest names that leave the plug-in's folder are refused.
  for (const char* name : {"../tools.json", "a/b.json", ".."}) {
    std::optional<std::string> manifest = "unset";
    client.call(kDaemonAccessInterface, "getManifestFilePathForModelIdManifestNamePluginGUID",
                [&](sdbus::Message& m) {
                  m << std::uint32_t(0x4082) << std::string(name) << std::string("0123abcd-0000-0000-0000-00000000abcd");
                },
                [&](sdbus::Message& m) { manifest = ipc::DaemonAccessClient::readOptionalString(m); });
    EXPECT_EQ(manifest, std::nullopt) << name;
  }

  // Reloading an executable that is not a known plug-in's is refused.
  EXPECT_THROW(client.call(kDaemonAccessInterface, "reloadPluginWithModelIdWithExecutablePath",
                           [](sdbus::Message& m) {
                             m << std::string("0123abcd-0000-0000-0000-00000000abcd") << std::uint32_t(0x4082)
                               << std::string("/bin/sh");
                           },
                           {}),
               sdbus::Error);
}

TEST_F(DaemonBusTest, BackupsAreNamedByCloudIdentifiersNeverByLocalFiles) {
  struct Backend : AccountBackend {
    std::vector<std::string> paths;
    void request(const std::string&, const plist::Array& arguments, const std::string&, Reply) override {
      for (const auto& a : arguments)
        if (a.asString()) paths.push_back(*a.asString());
    }
  };
  auto backend = std::make_shared<Backend>();
  ServedAgent agent(bus->address(), nullptr, [&](Neighbours& n) { n.account = backend; });
  ipc::DaemonAccessClient client(bus->address());
  for (const char* path : {"/home/someone/.ssh/id_rsa", "~/x", "file:///etc/passwd", "backups/../../x", ""}) {
    try {
      client.call(kDaemonAccessInterface, "SSODeleteBackUpAtPathWithRequest",
                  [&](sdbus::Message& m) { m << std::string(path) << std::string("req"); }, {});
      ADD_FAILURE() << "accepted " << path;
    } catch (const sdbus::Error& e) {
      EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs") << path;
    }
  }
  client.call(kDaemonAccessInterface, "SSORestoreBackUpForDeviceSerialPathRequest",
              [&](sdbus::Message& m) {
                m << std::uint32_t(0x4082) << std::uint32_t(7) << std::string("backups/4082/2026-12-18") << std::string("req");
              },
              {});
  std::vector<std::string> paths;
  agent.onLoop([&] { paths = backend->paths; });
  EXPECT_THAT(paths, ::testing::ElementsAre("backups/4082/2026-12-18", "req"));
}

TEST_F(DaemonBusTest, LogCollectionRepliesWhenItsScriptEndsWhileOtherCallsAreServed) {
  ServedAgent agent(bus->address());
  // The script waits for the test on a FIFO, then reports its arguments.
  const auto scripts = agent.rig().folder / "resources" / "Scripts";
  std::filesystem::create_directories(scripts);
  const auto fifo = agent.rig().folder / "release";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream script(scripts / "collectLogFiles.sh");
    script << ": > '" << (agent.rig().folder / "started").string() << "'\n"
           << "read line < '" << fifo.string() << "'\necho \"collected $1 $3\"\n";
  }
  std::promise<void> collected;
  std::thread caller([&] {
    ipc::DaemonAccessClient client(bus->address());
    client.call(kDaemonAccessInterface, "collectLogsFromDate", [](sdbus::Message& m) { m << 1.8e9; }, {});
    collected.set_value();
  });
  // While the script runs, the agent answers others.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < until && !std::filesystem::exists(agent.rig().folder / "started");)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!std::filesystem::exists(agent.rig().folder / "started")) {
    caller.join();  // without its script the call ends at once
    FAIL() << "the log-collection script did not start";
  }
  ipc::DaemonAccessClient other(bus->address());
  EXPECT_EQ(other.getDaemonVersion(), "10.26.0");
  auto done = collected.get_future();
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  std::ofstream(fifo) << "go\n";  // lets the script end
  EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  caller.join();
}

TEST_F(DaemonBusTest, CallsOfAnotherUserAreRefusedAndChangeNothing) {
  ServedAgent agent(bus->address(), std::make_unique<ForeignUser>());
  ipc::DaemonAccessClient client(bus->address());
  try {
    client.getDaemonVersion();
    ADD_FAILURE() << "a foreign caller was answered";
  } catch (const sdbus::Error& e) {
    EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.AccessDenied");
  }
  EXPECT_THROW(client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}}),
               sdbus::Error);
  EXPECT_EQ(agent.refused(), 2u);
  bool stored = true;
  agent.onLoop([&] { stored = agent.rig().settings->accessGlobalSettings().getBool("lowBatteryOsd", true); });
  EXPECT_TRUE(stored);
}

TEST_F(DaemonBusTest, AccountRequestsAreAnsweredByTheReplyNotificationAndSecretsStayOutOfTheLog) {
  struct Backend : AccountBackend {
    std::vector<std::string> operations;
    void request(const std::string& operation, const plist::Array&, const std::string&, Reply reply) override {
      operations.push_back(operation);
      reply(plist::Dictionary{{"succeeded", true}});
    }
  };
  auto backend = std::make_shared<Backend>();
  ServedAgent agent(bus->address(), nullptr, [&](Neighbours& n) { n.account = backend; });
  std::vector<std::string> lines;
  agent.onLoop([&] {
    setAgentLogLevel(4);
    setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
  });
  agent.rig().userDefaults->set("sso.discard.request", "signin.email");
  ipc::DaemonAccessClient client(bus->address());
  const std::vector<std::uint8_t> cipher{0xde, 0xad, 0xbe, 0xef};
  client.call(kDaemonAccessInterface, "SSOSignInWithEmailPasswordRequest",
              [&](sdbus::Message& m) { m << std::string("someone@example.com") << cipher << std::string("req-1"); }, {});
  client.call(kDaemonAccessInterface, "SSOSignUpWithEmailPasswordFirstNameLastNameRequest",
              [&](sdbus::Message& m) {
                m << std::string("someone@example.com") << cipher << std::string("Ada") << std::string("Byron")
                  << std::string("req-2");
              },
              {});
  std::vector<ipc::Notification> posted;
  agent.onLoop([&] {
    setAgentLogSink({});
    posted = agent.rig().notifications.posted();
  });
  EXPECT_THAT(backend->operations, ::testing::ElementsAre("signUpWithEmail"));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, kNotificationSSOMessaging);
  EXPECT_EQ(posted[0].userInfo.getString("request"), "req-2");
  EXPECT_EQ(posted[0].userInfo.getString("reason"), "response");
  for (const auto& line : lines) EXPECT_EQ(line.find("someone@example.com"), std::string::npos) << line;
}

}  // namespace
}  // namespace agent::testing
