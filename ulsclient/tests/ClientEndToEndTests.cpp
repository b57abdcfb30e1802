// The installed client's whole road as a process of its own: a simulated receiver served
// through the device folder (CORV_SIM_HID_DIR) with a paired mouse, the HTTPS server of the
// analytics host in this process, and an event followed by ".OFF" on its input.

#include <zlib.h>

#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "ulsclient/tests/ChildProcess.h"
#include "ulsclient/tests/ClientTestSupport.h"
#include "ulsclient/tests/FolderReceiver.h"
#include "testing/Patience.h"

namespace uls {
namespace {

using json = nlohmann::json;

constexpr const char* kEvent = R"({"app":"Corv Probe","evcat":"probe","evname":"made-up"})";
constexpr uint8_t kSlot = 0;
constexpr uint8_t kDeviceIndex = kSlot + 1;

class ClientEndToEndTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    deviceFolder_ = root_ / "devices";
    std::filesystem::create_directories(deviceFolder_);
    auto model = std::make_shared<sim::VextorDevice>();
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
    model->addFeature(sim::deviceNameTypeFeature("Corvane M3", 3));
    sim::SimulatedReceiver::PairedDevice mouse;
    mouse.productId = 0x4082;
    mouse.name = "Corvane M3";
    mouse.device = model;
    receiver_->pair(kSlot, mouse);
    ASSERT_EQ(served_.serve(deviceFolder_), "") << "the receiver cannot be served";
    writeText(root_ / "ulsclient.conf",
              "host=127.0.0.1:" + std::to_string(https_.port()) + "\nsecret=QWERTYUIOPASDFGHJKLZXCVBN\nswid=15\n");
  }
  void TearDown() override {
    served_.stop();
    ClientTest::TearDown();
  }
  // The client's Vextor 2.0 requests to the paired device (register commands left out).
  std::vector<sim::Bytes> requestsToTheMouse() const { return served_.requestsTo(kDeviceIndex); }

  std::filesystem::path deviceFolder_;
  std::shared_ptr<sim::SimulatedReceiver> receiver_ = std::make_shared<sim::SimulatedReceiver>(6);
  testing::FolderReceiver served_{receiver_};
  corv::testing::TestCertificateAuthority ca_{"ulsclient end-to-end CA"};
  corv::testing::TemporaryFile caFile_{ca_.certificatePem()};
  corv::testing::MockHttpsServer https_{ca_.issueForLoopback()};
};

TEST_F(ClientEndToEndTest, EventsReachTheHostAndDeviceRequestsCarryTheClientsId) {
  corv::testing::ScriptedReply ok;
  ok.body = "{}";
  https_.reply("/events", ok);
  testing::ChildProcess child(CORV_ULSCLIENT_TEST_BUILD, {"--debugout", (root_ / "debug.log").string()},
                              {{"XDG_DATA_HOME", root_.string()},
                               {"CORV_SIM_HID_DIR", deviceFolder_.string()},
                               {"CORV_ULSCLIENT_TEST_CONF", (root_ / "ulsclient.conf").string()},
                               {"CORV_ULSCLIENT_TEST_CA_FILE", caFile_.path()}});
  ASSERT_TRUE(child.write(std::string(kEvent) + "\n"));
  // The library finds the mouse behind the receiver and talks to it.
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (requestsToTheMouse().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const testing::ChildResult result = child.finish(".OFF\n");
  EXPECT_EQ(result.status, 0);

  const auto requests = requestsToTheMouse();
  ASSERT_FALSE(requests.empty()) << "the client never asked the mouse";
  for (const auto& report : requests) EXPECT_EQ(report[3] & 0x0F, 15) << "function byte " << int(report[3]);

  ASSERT_TRUE(https_.waitForRequests(1));
  const auto uploads = https_.requests();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].path, "/events");
  EXPECT_NE(uploads[0].body.find("ulsclientevents.gz"), std::string::npos);
  EXPECT_NE(uploads[0].body.find(R"("clientid")"), std::string::npos);
  // Delivered: nothing is kept, and the upload time is recorded.
  EXPECT_FALSE(std::filesystem::exists(eventsPath()));
  EXPECT_TRUE(json::parse(readText(registryPath())).contains("LastUpload"));
}

}  // namespace
}  // namespace uls
