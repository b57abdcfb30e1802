// Registered plug-ins whose connection ends while the host registers them, writes to them
// or closes them: raw Beast clients against the host's server and registry over signed
// fixture packages. The host goes on serving and keeps no session of an ended connection.

#include "CrossPlatform/plugin_manager/tests/PluginHostFixture.h"

namespace plugin_test {
namespace {

class ConnectionEndTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    WriteUsualPackages();
    Start();
  }
  std::string Register() const {
    return R"({"message_type":"register","plugin_guid":")" + std::string(kSignedGUID) + R"(","PID":)" +
           std::to_string(::getpid()) + "}";
  }
  // Registers the client and answers its session from the acknowledgement.
  GUID RegisterAndReadAck(BeastPluginClient& client, std::size_t registeredAfter = 1) {
    client.Send(Register());
    std::optional<std::string> ack;
    while (PumpUntil([&] { return impl().RegisteredPlugins().size() == registeredAfter; }) &&
           (ack = client.Read())) {
      const auto frame = nlohmann::json::parse(*ack);
      if (frame["message_type"] == "register_ack") return GUID::FromString(frame["session_id"].get<std::string>());
    }
    ADD_FAILURE() << "no acknowledgement";
    return GUID::Empty();
  }
  // Frames large enough that a client that does not read keeps the host's writes waiting.
  static std::string LargeFrame(int index) {
    return R"({"message_type":"tool_update","index":)" + std::to_string(index) + R"(,"pad":")" +
           std::string(16 * 1024, 'x') + R"("})";
  }
  // After the connections ended: nothing registered, and a new plug-in still registers.
  void ExpectEmptyAndServing() {
    EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty() && impl().PendingRegistrationCount() == 0; }));
    BeastPluginClient fresh;
    ASSERT_TRUE(fresh.Connect(port_));
    RegisterAndReadAck(fresh);
    fresh.Close();
    EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
  }
};

TEST_F(ConnectionEndTest, CloseRightAfterADoubleRegister) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    BeastPluginClient client;
    ASSERT_TRUE(client.Connect(port_));
    client.Send(Register());
    client.Send(Register());
    client.Close();
    // The first registration's job runs while (or after) the connection ends.
    loop_.runUntilIdle();
  }
  ExpectEmptyAndServing();
  EXPECT_TRUE(log_.Has(std::string("-- Duplicate registration message received for plugin GUID: ") + kSignedGUID));
}

TEST_F(ConnectionEndTest, EverySessionOfAClosedConnectionGoes) {
  BeastPluginClient client;
  ASSERT_TRUE(client.Connect(port_));
  const GUID first = RegisterAndReadAck(client, 1);
  // Registered again on the same connection once the first registration is complete.
  const GUID second = RegisterAndReadAck(client, 2);
  ASSERT_NE(first, second);
  client.Close();
  EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
  EXPECT_FALSE(impl().RegisteredPlugins().FindBySessionGUID(first));
  EXPECT_FALSE(impl().RegisteredPlugins().FindBySessionGUID(second));
}

TEST_F(ConnectionEndTest, ResetDuringAHundredSends) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    BeastPluginClient client;
    ASSERT_TRUE(client.Connect(port_));
    const GUID session = RegisterAndReadAck(client);
    for (int index = 0; index < 100; ++index) {
      manager_->SendMessageToPlugin(session, LargeFrame(index));
      if (index == 50) client.Reset();
    }
    EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
  }
  ExpectEmptyAndServing();
}

TEST_F(ConnectionEndTest, CloseDuringACloseHandshake) {
  // A minute of the host's clock a round: each round's line is written, none held back.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    clock_.AdvanceAMinute();
    BeastPluginClient client;
    ASSERT_TRUE(client.Connect(port_));
    const GUID session = RegisterAndReadAck(client);
    for (int index = 0; index < 100; ++index) manager_->SendMessageToPlugin(session, LargeFrame(index));
    // A frame over the limit: the host starts its close handshake behind the waiting
    // writes; the client answers with its own close and leaves.
    client.Send(std::string(PluginManager::PluginManagerImpl::kMaxMessageLength + 1, ' '));
    ASSERT_TRUE(log_.WaitFor("Message too long received. Closing connection.", static_cast<std::size_t>(round) + 1));
    client.SendCloseAndLeave();
    EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
  }
  ExpectEmptyAndServing();
}

}  // namespace
}  // namespace plugin_test
