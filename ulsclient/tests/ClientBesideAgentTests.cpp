// ulsclient beside the running agent: CorvMgrDaemon on private buses with python3-dbusmock's
// logind, its user opted in and the client's test build as its upload client, and one
// simulated receiver with a mouse served through the device folder, which both processes
// hold open, each reading every answer the receiver sends. What each host recorded of the
// mouse shows it took its own answers. The analytics host is an HTTPS server in this
// process.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/OptInFiles.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Simulator/PairedDeviceModel.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "ulsclient/MD5.h"
#include "ulsclient/tests/FolderReceiver.h"
#include "ulsclient/tests/UploadForm.h"

namespace uls {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr std::uint16_t kMouseProduct = 0x4082;
constexpr std::uint8_t kMouseIndex = 1;  // slot 0
constexpr int kClientSoftwareId = 15;
// The mouse's extended model id, as the simulator reports it in its firmware information.
constexpr int kMouseExtendedModelId = 0x2A;

class ClientBesideAgentTest : public agent::testing::SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The agent's user has opted in; the client keeps its files in the agent's home.
    corv::CORVAnalyticsSettings settings;
    settings.groupId = corv::CORVAnalyticsBuildGroupID();
    settings.configHome = home / ".config";
    ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(settings), true));
    dataHome_ = home / ".local/share";
    ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    // Its last upload long ago: the first pass of its background uploads what it has.
    writeText(dataHome_ / "corvane/ulsclient/registry.json", R"({"LastUpload":"2020-01-01 00:00:00.000000"})");
    writeText(home / "ulsclient.conf", "host=127.0.0.1:" + std::to_string(https_.port()) +
                                           "\nsecret=QWERTYUIOPASDFGHJKLZXCVBN\nswid=15\n");
    ::setenv("CORV_ULSCLIENT", CORV_ULSCLIENT_TEST_BUILD, 1);
    ::setenv("CORV_ULSCLIENT_TEST_CONF", (home / "ulsclient.conf").c_str(), 1);
    ::setenv("CORV_ULSCLIENT_TEST_CA_FILE", caFile_.path().c_str(), 1);

    folder_ = home / "devices";
    receiver_->pair(0, sim::pairedDeviceModel(0, kMouseProduct, "Sim Mouse", sim::PairedDeviceKind::kMouse).paired);
    ASSERT_EQ(served_.serve(folder_), "") << "the receiver cannot be served";
  }
  void TearDown() override {
    agent_.reset();
    served_.stop();
    for (const char* name : {"XDG_DATA_HOME", "CORV_ULSCLIENT", "CORV_ULSCLIENT_TEST_CONF", "CORV_ULSCLIENT_TEST_CA_FILE"})
      ::unsetenv(name);
    SimulatedMouseAgentTest::TearDown();
  }

  static void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path dataHome_;
  std::filesystem::path folder_;
  std::shared_ptr<sim::SimulatedReceiver> receiver_ = std::make_shared<sim::SimulatedReceiver>(6);
  testing::FolderReceiver served_{receiver_};
  corv::testing::TestCertificateAuthority ca_{"ulsclient beside the agent CA"};
  corv::testing::TemporaryFile caFile_{ca_.certificatePem()};
  corv::testing::MockHttpsServer https_{ca_.issueForLoopback()};
  std::unique_ptr<agent::testing::AgentProcess> agent_;
};

TEST_F(ClientBesideAgentTest, BothHostsKeepTheirOwnAnswersAndTheAgentsEventsReachTheHost) {
  corv::testing::ScriptedReply ok;
  ok.body = "{}";
  https_.reply("/events", ok);
  agent_ = std::make_unique<agent::testing::AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                          folder_.string());
  // The client uploads on its first background pass, some seconds after the agent started
  // it; a sanitizer build starts both far slower.
  ASSERT_TRUE(https_.waitForRequests(1, std::chrono::minutes(3))) << agent_->log();

  // Each host's requests carry its own software id: the client's its setting, the agent's
  // one of its draw. The agent's connection stays open all along, so every answer to the
  // client also reached the agent, and the agent's answers the client.
  const auto requests = served_.requestsTo(kMouseIndex);
  std::size_t client = 0, agent = 0;
  for (const auto& request : requests) {
    const int swid = request[3] & 0x0F;
    if (swid == kClientSoftwareId) ++client;
    else if (swid >= 10 && swid <= 14) ++agent;
    else ADD_FAILURE() << "request with software id " << swid;
  }
  EXPECT_GT(client, 0u) << "the client never asked the mouse";
  EXPECT_GT(agent, 0u) << "the agent never asked the mouse";

  const auto uploads = https_.requests();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].path, "/events");
  const auto parts = testing::formParts(uploads[0]);
  ASSERT_EQ(parts.size(), 2u);

  // The client's own record of the mouse, from its answers: name, type and firmware.
  const json header = json::parse(parts[1].content, nullptr, false);
  ASSERT_TRUE(header.is_object()) << parts[1].content;
  const json devices = header.value("/corv/a"_json_pointer, json::array());
  const auto mouse = std::find_if(devices.begin(), devices.end(),
                                  [](const json& d) { return d.value("name", "") == "Sim Mouse"; });
  ASSERT_NE(mouse, devices.end()) << header.dump();
  EXPECT_EQ(mouse->value("devtype", ""), "mouse") << mouse->dump();
  EXPECT_EQ(mouse->value("extid", -1), kMouseExtendedModelId) << mouse->dump();
  EXPECT_FALSE(mouse->value("fws", json::array()).empty()) << mouse->dump();

  // The agent's record of the mouse, from its answers, as its engine fed it to the client.
  const std::string batch = testing::gunzip(parts[0].content);
  const std::string serial = md5(std::to_string(sim::pairedDeviceUnitId(0, kMouseProduct)));
  bool arrival = false;
  std::stringstream lines(batch);
  for (std::string line; std::getline(lines, line);) {
    const json event = json::parse(line, nullptr, false);
    if (!event.is_object() || event.value("evname", "") != "arrival") continue;
    arrival = true;
    EXPECT_EQ(event.value("app", ""), "CorvMgrDaemon");
    EXPECT_EQ(event.value("evdata", ""), "24082");
    const json extra = json::parse(event.value("evextra", ""), nullptr, false);
    EXPECT_EQ(extra.value("serialid", ""), serial) << line;
    EXPECT_EQ(extra.value("ext_id", -1), kMouseExtendedModelId) << line;
  }
  EXPECT_TRUE(arrival) << batch << agent_->log();

  agent_->signal(SIGTERM);
  EXPECT_EQ(agent_->wait(), 0) << agent_->log();
}

}  // namespace
}  // namespace uls
