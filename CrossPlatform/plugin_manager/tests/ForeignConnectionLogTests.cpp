// The host's lines about connections, on the host's fake clock: a flood of connections or
// frames costs one line a minute per line and user, whose next line tells how many were
// held back, for another user's connections and for this user's alike (a web page in this
// user's browser connects as this user). The lines every frame writes are traces.

#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/PluginWebSocketServer.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "Platform/ipc/FakeTcpPeerLookup.h"

namespace plugin_test {
namespace {

using Impl = PluginManager::PluginManagerImpl;

// Another user than the one the test runs as, whoever that is.
const uid_t kStranger = ::getuid() == 65534 ? 65533 : 65534;

// Every connection is of another user, as the kernel would tell for a program of theirs.
class ForeignConnectionsTest : public PluginServerTest {
 protected:
  void SetUp() override {
    PluginServerTest::SetUp();
    impl().SetPeerLookup(peers_);
    StartListening();
  }
  std::shared_ptr<ipc::FakeTcpPeerLookup> peers_ = std::make_shared<ipc::FakeTcpPeerLookup>(kStranger);
};

TEST_F(ForeignConnectionsTest, EndingTheOldestOfAnotherUsersIdleConnectionsIsOneLineAMinute) {
  const std::string ended =
      "-- WebSockets Server: too many connections without a registered plugin of one user; ending the oldest.";
  const std::string idle = "-- WebSockets Server: ending a connection that registered no plugin within 10 s.";
  constexpr std::size_t kConnections = 200;
  std::vector<std::unique_ptr<BeastPluginClient>> clients;
  // Each connection is accepted, and the oldest ended for it, before its handshake ends.
  const auto connect = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      clients.push_back(std::make_unique<BeastPluginClient>());
      ASSERT_TRUE(clients.back()->Connect(port_));
    }
  };
  connect(kConnections);
  EXPECT_EQ(log_.Count(ended), 1u);

  clock_.Advance(60'000);
  connect(1);
  const std::string held =
      " (" + std::to_string(kConnections - PluginWebSocketServer::kMaxUnregisteredPerUser - 1) + " more like it held back)";
  EXPECT_EQ(log_.Count(ended + held), 1u);
  EXPECT_EQ(log_.CountStartingWith(ended), 2u);

  // The idle ones all go in one sweep: one line for them all.
  clock_.Advance(10'000);
  for (auto& client : clients) EXPECT_EQ(client->Read(), std::nullopt);
  EXPECT_EQ(log_.CountStartingWith(idle), 1u);
}

// A registered plug-in of this user, and connections of another user sending frames that
// name its session, that are no message, or that are too long.
class ForeignFramesTest : public RegisteringServerTest {
 protected:
  void BeforeListening() override { impl().SetPeerLookup(peers_); }

  std::string ToolChange(const std::string& tool) const {
    return R"({"message_type":"tool_change","session_id":")" + kSessionGUID.ToString() + R"(","tool_id":")" + tool +
           R"("})";
  }
  // A connection of the other user sends `count` of each frame, then one too long, and
  // waits until the host has closed it: every frame before has been handled by then.
  void Flood(std::size_t count) {
    BeastPluginClient stranger;
    ASSERT_TRUE(stranger.Connect(port_));
    for (std::size_t i = 0; i < count; ++i) {
      stranger.Send(ToolChange("eraser"));
      stranger.Send("{not json");
    }
    stranger.Send(std::string(Impl::kMaxMessageLength + 1, ' '));
    EXPECT_EQ(stranger.Read(), std::nullopt);
  }

  std::shared_ptr<ipc::FakeTcpPeerLookup> peers_ = std::make_shared<ipc::FakeTcpPeerLookup>(::getuid());
};

TEST_F(ForeignFramesTest, EachUsersFramesCostALineAMinuteEachTheOwnersToo) {
  BeastPluginClient owner;
  RegisterClient(owner);
  peers_->SetAnswer(kStranger);
  const std::string dropped =
      "Dropping tool change message for session " + kSessionGUID.ToString() + ": not registered on this connection.";
  const std::string invalid = "Invalid message received.";
  const std::string tooLong = "Message too long received. Closing connection.";
  const std::string destroyed = "ToolChangeMessage::~ToolChangeMessage()";

  Flood(100);
  Flood(100);  // another connection of the same user shares the count
  for (const auto& line : {dropped, invalid, tooLong, destroyed}) EXPECT_EQ(log_.CountStartingWith(line), 1u) << line;
  EXPECT_EQ(log_.CountStartingWith(ToolChange("eraser")), 1u);

  clock_.AdvanceAMinute();
  Flood(1);
  EXPECT_TRUE(log_.Has(dropped + " (199 more like it held back)"));
  EXPECT_TRUE(log_.Has(invalid + " (199 more like it held back)"));
  EXPECT_TRUE(log_.Has(tooLong + " (1 more like it held back)"));
  EXPECT_TRUE(log_.Has(destroyed + " (199 more like it held back)"));
  EXPECT_EQ(impl().RegisteredPlugins().FindBySessionGUID(kSessionGUID)->CurrentToolId(), "");

  // The owner's bad frames count apart from the other user's, and are held back as theirs
  // are; its tool change still acts.
  owner.Send("{not json");
  owner.Send("{not json");
  owner.Send(ToolChange("brush"));
  EXPECT_TRUE(PumpUntil(
      [&] { return impl().RegisteredPlugins().FindBySessionGUID(kSessionGUID)->CurrentToolId() == "brush"; }));
  EXPECT_EQ(log_.Count(invalid), 2u);
  clock_.AdvanceAMinute();
  owner.Send("{not json");
  EXPECT_TRUE(log_.WaitFor(invalid + " (1 more like it held back)"));
}

// Connections of this user, as the kernel tells for a web page in this user's browser.
class SameUserConnectionsTest : public PluginServerTest {
 protected:
  void SetUp() override {
    PluginServerTest::SetUp();
    impl().SetPeerLookup(peers_);
    StartListening();
  }
  std::shared_ptr<ipc::FakeTcpPeerLookup> peers_ = std::make_shared<ipc::FakeTcpPeerLookup>(::getuid());
};

TEST_F(SameUserConnectionsTest, AWebPagesRefusedConnectionsCostALineAMinute) {
  const std::string origin = "https://pages.example";
  const std::vector<std::string> lines = {
      "-- WebSockets Server, on_validate: origin scheme: https", "-- WebSockets Server, on_validate: origin host: pages.example",
      "-- WebSockets Server, on_validate: rejecting connection from " + origin};
  constexpr std::size_t kConnections = 300;
  for (std::size_t i = 0; i < kConnections; ++i) {
    BeastPluginClient page;
    ASSERT_FALSE(page.Connect(port_, origin));
  }
  for (const auto& line : lines) EXPECT_EQ(log_.CountStartingWith(line), 1u) << line;

  clock_.AdvanceAMinute();
  BeastPluginClient page;
  ASSERT_FALSE(page.Connect(port_, origin));
  for (const auto& line : lines)
    EXPECT_TRUE(log_.Has(line + " (" + std::to_string(kConnections - 1) + " more like it held back)")) << line;
}

// The lines an unregistered connection's every frame writes (the text received, the
// message's destructor) are traces, and like every other line it causes one a minute.
TEST_F(SameUserConnectionsTest, TheLinesOfEveryFrameAreTracesALineAMinute) {
  const std::string frame = R"({"message_type":"tool_change","session_id":")" + kSessionGUID.ToString() +
                            R"(","tool_id":"eraser"})";
  const std::string destroyed = "ToolChangeMessage::~ToolChangeMessage()";
  const std::string dropped =
      "Dropping tool change message for session " + kSessionGUID.ToString() + ": not registered on this connection.";
  const auto flood = [&](std::size_t count) {
    BeastPluginClient client;
    ASSERT_TRUE(client.Connect(port_));
    for (std::size_t i = 0; i < count; ++i) client.Send(frame);
    client.Send(std::string(Impl::kMaxMessageLength + 1, ' '));  // closed once the frames before are handled
    EXPECT_EQ(client.Read(), std::nullopt);
  };
  flood(100);
  for (const auto& line : {frame, destroyed, dropped}) EXPECT_EQ(log_.CountStartingWith(line), 1u) << line;
  EXPECT_EQ(log_.Find(frame)->level, 4u);
  EXPECT_EQ(log_.Find(destroyed)->level, 4u);

  clock_.AdvanceAMinute();
  flood(1);
  for (const auto& line : {frame, destroyed, dropped}) EXPECT_TRUE(log_.Has(line + " (99 more like it held back)")) << line;
}

}  // namespace
}  // namespace plugin_test
