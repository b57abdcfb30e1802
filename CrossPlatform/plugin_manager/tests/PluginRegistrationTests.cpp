// Registration end to end: plug-ins (Python clients over python3-websockets) register with
// the host's server over fixture packages signed at test time, are acknowledged, activated
// with the foreground application and removed when they close; and the refusals, each by a
// real client with the close code and reason it reads.

#include "Platform/desktop/ForegroundSource.h"
#include "Platform/ipc/FakeTcpPeerLookup.h"
#include "Platform/ipc/ProcessOwner.h"
#include "CrossPlatform/plugin_manager/tests/PluginHostFixture.h"

namespace plugin_test {
namespace {

// The client prints its close as "closed", the code and the reason; 1011 is the WebSocket code for
// an internal error. Tests compare the whole line.
constexpr const char* kAnotherUser = "closed 1011 Attempting to connect to another user";
// The setpriv arguments below spell the same number as text, so the two have to change together.
constexpr uid_t kNobody = 65534;

class PluginRegistrationTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    WriteUsualPackages();
    // The desktop's foreground source, as the agent's device objects pass it on.
    foreground_.start(loop_, [this] {
      // With no application in front the manager is told nothing, and its last known foreground
      // stays as it was.
      if (const auto front = foreground_.activeApplication())
        manager_->ApplicationDidGoToForeground(front->path, static_cast<std::uint32_t>(front->pid));
    });
  }
  std::string Pid(pid_t pid) const { return std::to_string(pid); }
  static desktop::ForegroundApplication Front(pid_t pid, const std::string& path) {
    desktop::ForegroundApplication front;
    front.pid = pid;
    front.path = path;
    return front;
  }

  // The callback given to start() captures this and uses manager_, which a base class holds; as a
  // member of this class the source is destroyed before it.
  desktop::FakeForegroundSource foreground_;
};

TEST_F(PluginRegistrationTest, SignedPluginIsAcknowledgedFollowsTheForegroundAndGoesWhenItCloses) {
  Start();
  // The values are successive batches of frames: 2, then 1, then 1, the four checked below. After
  // each batch the client prints "batch" and goes on when Continue() is called.
  const auto client = Client(kSignedGUID, {"--frames", "2", "--frames", "1", "--frames", "1"});
  ASSERT_TRUE(PumpUntilLine(*client, "batch"));

  auto frames = Frames(*client);
  ASSERT_EQ(frames.size(), 2u);
  const nlohmann::json& ack = frames[0];
  EXPECT_EQ(ack["message_type"], "register_ack");
  EXPECT_EQ(ack["status"], 200);
  EXPECT_EQ(ack["enable"], true);
  EXPECT_EQ(ack["flags"], nlohmann::json::array({"beta", "dial"}));
  const std::string session = ack["session_id"];
  // The new plug-in learns at once that its application is not in front.
  EXPECT_EQ(frames[1], nlohmann::json({{"message_type", "deactivate_plugin"}, {"session_id", session}}));

  ASSERT_EQ(handler_.registered.size(), 1u);
  EXPECT_EQ(handler_.registered[0].path, interpreter_);
  EXPECT_EQ(handler_.registered[0].processId, static_cast<std::uint32_t>(client->Pid()));
  // The session id is made by the host, so the test takes it from the acknowledgement and looks
  // the plug-in up by it; the same id must then appear in the renderer's calls and in later
  // frames.
  const auto registered = impl().RegisteredPlugins().FindBySessionGUID(GUID::FromString(session));
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->CurrentToolOption("Brush"), "Size");
  const auto registrations = renderer_->CallsOf("registerPlugin");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].plugin, kSignedGUID);
  EXPECT_EQ(registrations[0].session, session);
  EXPECT_EQ(registrations[0].applicationPath, interpreter_);
  EXPECT_EQ(registrations[0].toolsManifestPath, PluginsFolder() + "/" + kSignedGUID + "/Manifest/tools_6b350.json");
  EXPECT_EQ(impl().PendingRegistrationCount(), 0u);

  // The plug-in is a Python script, so the application that counts as its own is the interpreter,
  // with the client's process id.
  foreground_.switchTo(Front(client->Pid(), interpreter_));
  client->Continue();
  ASSERT_TRUE(PumpUntilLine(*client, "batch", 2));
  foreground_.switchTo(Front(4242, kOtherApplication));
  client->Continue();
  ASSERT_TRUE(PumpUntilLine(*client, "batch", 3));
  frames = Frames(*client);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[2], nlohmann::json({{"message_type", "activate_plugin"}, {"session_id", session}}));
  EXPECT_EQ(frames[3], nlohmann::json({{"message_type", "deactivate_plugin"}, {"session_id", session}}));

  // Forget the calls made while registering, so that the two counted below belong to the removal
  // alone.
  renderer_->Clear();
  // No batch is left, so this last Continue() lets the client finish and close its connection,
  // which is what triggers the removal.
  client->Continue();
  ASSERT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
  const auto calls = renderer_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The order matters: the Timeout request is dispatched while the plug-in is still known to the
  // renderer, and unregistering follows. Both calls carry the session being removed.
  EXPECT_EQ(calls[0].operation, "dispatch");
  EXPECT_EQ(calls[0].request.type, VaridivoRequest::Timeout);
  EXPECT_EQ(calls[1].operation, "unregisterPlugin");
  for (const auto& call : calls) {
    EXPECT_EQ(call.plugin, kSignedGUID);
    EXPECT_EQ(call.session, session);
  }
  // A plug-in that closes by itself is reported to the renderer but not to the handler.
  EXPECT_EQ(handler_.unregisteredCalls, 0);
}

TEST_F(PluginRegistrationTest, UnsignedPluginRegistersOnlyInDeveloperMode) {
  Start();
  {
    // The block ends this client before developer mode is turned on, so the second one starts from
    // a clean slate under the same id.
    const auto refused = Client(kUnsignedGUID);
    ASSERT_TRUE(refused->WaitForEnd(kGuard));
    EXPECT_EQ(refused->Lines().back(), "closed 1011 Unsupported plugin");
    EXPECT_TRUE(log_.Has("-- This plugin is unsupported."));
  }
  // The mode is switched while the server runs and applies to the next registration without a
  // restart.
  manager_->EnableDeveloperMode(true);
  const auto accepted = Client(kUnsignedGUID, {"--frames", "1"});
  ASSERT_TRUE(PumpUntilLine(*accepted, "batch"));
  const auto frames = Frames(*accepted);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]["status"], 200);
  EXPECT_EQ(frames[0]["flags"], nlohmann::json::array({"beta", "developer_mode"}));
  EXPECT_TRUE(log_.Has(std::string("-- This plugin registration comes from an unsigned plugin") + kUnsignedGUID + "."));
  accepted->Continue();
}

// A program of this user registering an unsigned plug-in again and again is refused each
// time; the lines of its refusals are one a minute, the next one counting those held back.
TEST_F(PluginRegistrationTest, RefusedRegistrationsOfThisUserCostALineAMinute) {
  Start();
  // The message names the test's own process, so the checks of the user pass and the missing
  // signature is what refuses it.
  const std::string registration = std::string(R"({"message_type":"register","plugin_guid":")") + kUnsignedGUID +
                                   R"(","PID":)" + std::to_string(::getpid()) + "}";
  // An ASSERT that fails in here returns from the lambda, not from the test.
  const auto refuse = [&](std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
      BeastPluginClient client;
      ASSERT_TRUE(client.Connect(port_));
      client.Send(registration);
      // No frame comes before the close, so the read ends empty and the close reason can be looked
      // at afterwards. Nothing here steps the main loop, so the refusal has to come without it.
      EXPECT_EQ(client.Read(), std::nullopt);
      EXPECT_EQ(client.CloseReason().reason, "Unsupported plugin");
    }
  };
  const std::vector<std::string> lines = {"We received registration message from plugin GUID: " +
                                              std::string(kUnsignedGUID),
                                          "-- This plugin registration comes from an unsigned plugin.",
                                          "-- This plugin is unsupported."};
  // Of 50 refusals the first writes its lines and 49 are held back. Once the test clock has moved
  // a minute, refusal 51 writes again and reports those 49.
  refuse(50);
  for (const auto& line : lines) EXPECT_EQ(log_.CountStartingWith(line), 1u) << line;
  clock_.AdvanceAMinute();
  refuse(1);
  EXPECT_TRUE(log_.Has("-- This plugin is unsupported. (49 more like it held back)"));
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
}

TEST_F(PluginRegistrationTest, RefusalsCloseWithTheirReason) {
  Start();
  struct Row {
    const char* what;
    std::string guid;
    std::vector<std::string> options;
    std::string closed;
  };
  // 2147483000 still fits a signed 32-bit process id but lies far above the highest one Linux
  // hands out (4194304 at most). A process whose owner cannot be found is refused just like one of
  // another user.
  const Row rows[] = {
      {"a package in no folder", "0d1c2b3a-4958-4677-8695-a4b3c2d1e0f9", {}, "closed 1011 Unsupported plugin; missing default manifest"},
      {"a process that does not exist", kSignedGUID, {"--pid", "2147483000"}, kAnotherUser},
      {"process id 0", kSignedGUID, {"--pid", "0"}, kAnotherUser},
  };
  for (const Row& row : rows) {
    const auto client = Client(row.guid, row.options);
    ASSERT_TRUE(client->WaitForEnd(kGuard)) << row.what;
    EXPECT_EQ(client->Lines().back(), row.closed) << row.what;
  }
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
}

TEST_F(PluginRegistrationTest, ProcessOfAnotherUserIsRefused) {
  Start();
  // Process 1 serves when the test is not root, since it normally belongs to root; as root, a
  // process of another user has to be started instead.
  pid_t other = 1;
  std::unique_ptr<ClientProcess> sleeper;
  if (::getuid() == 0) {
    sleeper = std::make_unique<ClientProcess>(
        std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sleep", "30"});
    // The child starts as root and changes user a moment later. Registering before that would name
    // a process of the test's own user, and the refusal would not come.
    ASSERT_TRUE(PumpUntil([&] { return ipc::EffectiveUidOfProcess(sleeper->Pid()) == kNobody; }));
    other = sleeper->Pid();
  } else if (ipc::EffectiveUidOfProcess(1) == ::getuid()) {
    GTEST_SKIP() << "no process of another user to name: not root, and process 1 is the test's user's";
  }
  const auto client = Client(kSignedGUID, {"--pid", Pid(other)});
  ASSERT_TRUE(client->WaitForEnd(kGuard));
  EXPECT_EQ(client->Lines().back(), kAnotherUser);
  EXPECT_TRUE(log_.Has("-- This plugin registration comes from another user. Ignoring it."));
  // Without root there is no sleeper, and process 1 must not be signalled.
  if (sleeper) ::kill(sleeper->Pid(), SIGTERM);
}

TEST_F(PluginRegistrationTest, ClientOfAnotherUserIsRefusedWhateverProcessItNames) {
  if (::getuid() != 0) GTEST_SKIP() << "running a client as another user needs root (as in CI)";
  Start();
  // This goes in front of the client's command line, so the whole client, its socket included,
  // runs as the other user.
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  // Its own process (the declared process is another user's), then the test's (only the
  // socket tells).
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--pid", Pid(::getpid())}}) {
    const auto client = Client(kSignedGUID, options, asNobody);
    ASSERT_TRUE(client->WaitForEnd(kGuard));
    ASSERT_FALSE(client->Lines().empty());
    // The number printed on failure tells the rounds apart: 0 for the client's own process, 2 for
    // the test's.
    EXPECT_EQ(client->Lines().back(), kAnotherUser) << options.size();
  }
  // This line can come from the second round alone being right about the process: there the
  // declared process passes and the socket's owner decides.
  EXPECT_TRUE(log_.Has("-- The connecting socket belongs to user 65534."));
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
}

// Reports a foreign owner for connections that really belong to the test's user, so the check of
// the socket can be tested without root. The lookup is replaced before the test body calls
// Start(), hence before a client can connect.
class ForeignPeerRegistrationTest : public PluginRegistrationTest {
 protected:
  void SetUp() override {
    PluginRegistrationTest::SetUp();
    impl().SetPeerLookup(peers_);
  }
  std::shared_ptr<ipc::FakeTcpPeerLookup> peers_ = std::make_shared<ipc::FakeTcpPeerLookup>(::getuid() + 1000);
};

TEST_F(ForeignPeerRegistrationTest, SocketOfAnotherUserIsRefused) {
  Start();
  // The client names its own process, which does belong to this user, so the reported owner of the
  // socket is the one ground for refusal.
  const auto client = Client(kSignedGUID);
  ASSERT_TRUE(client->WaitForEnd(kGuard));
  EXPECT_EQ(client->Lines().back(), kAnotherUser);
  // The host asked about its own end of the client's connection: when it accepted it (for
  // the limits of connections without a registered plug-in) and at its registration.
  const auto asked = peers_->Asked();
  ASSERT_EQ(asked.size(), 2u);
  for (const auto& connection : asked) {
    EXPECT_EQ(connection.localPort, port_);
    EXPECT_EQ(connection.localAddress, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
    // The system picks the client's port, so it cannot be known beforehand; comparing with the
    // first question shows that both were about the same connection.
    EXPECT_EQ(connection.remotePort, asked[0].remotePort);
  }
}

TEST_F(PluginRegistrationTest, SecondRegistrationWhilePendingIsRefusedAndTheFirstCompletes) {
  Start();
  // Both clients name the test's process, so the two registrations agree in plug-in and process
  // id.
  const std::string pid = Pid(::getpid());
  const auto first = Client(kSignedGUID, {"--pid", pid, "--frames", "1"});
  // The main loop is not stepped: the first registration stays pending.
  ASSERT_TRUE(log_.WaitFor(std::string("Adding pending registration for plugin: ") + kSignedGUID));
  const auto second = Client(kSignedGUID, {"--pid", pid});
  ASSERT_TRUE(second->WaitForEnd(kGuard));
  EXPECT_EQ(second->Lines().back(), "closed 1011 Attempting to register same plugin multiple times");

  // Stepping the loop now runs the job left waiting, which shows that refusing the second client
  // did not disturb the first.
  ASSERT_TRUE(PumpUntilLine(*first, "batch"));
  EXPECT_EQ(Frames(*first)[0]["message_type"], "register_ack");
  EXPECT_EQ(impl().PendingRegistrationCount(), 0u);
  first->Continue();
}

TEST_F(PluginRegistrationTest, JobOfAnEarlierServerRunRegistersNothing) {
  Start();
  const std::string pid = Pid(::getpid());
  const auto stale = Client(kSignedGUID, {"--pid", pid});
  // Stopping before this line appears could end the connection with no job queued, and there would
  // be nothing stale to skip.
  ASSERT_TRUE(log_.WaitFor(std::string("Adding pending registration for plugin: ") + kSignedGUID));
  manager_->StopServer();
  ASSERT_TRUE(stale->WaitForEnd(kGuard));
  // 1001 is the WebSocket code for an endpoint going away; the reason is empty, which leaves the
  // trailing space.
  EXPECT_EQ(stale->Lines().back(), "closed 1001 ");
  // The old run has to be over before the server listens again. The job stays queued in the main
  // loop across the restart, carrying stop count 0 while the current count is now 1.
  ASSERT_TRUE(impl().ServerEnded().Wait(kGuard));
  StartListening(1);
  ASSERT_TRUE(PumpUntil([&] { return log_.Has("Skipping invalidated registrationJob (stop count 0 does not match current 1)."); }));
  // Run whatever is still queued, so that the checks for emptiness below do not pass merely
  // because work was waiting.
  loop_.runUntilIdle();
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
  EXPECT_TRUE(handler_.registered.empty());
  EXPECT_EQ(impl().PendingRegistrationCount(), 0u);

  // The same plug-in process registers in the new run.
  const auto fresh = Client(kSignedGUID, {"--pid", pid, "--frames", "1"});
  ASSERT_TRUE(PumpUntilLine(*fresh, "batch"));
  EXPECT_EQ(Frames(*fresh)[0]["status"], 200);
  EXPECT_EQ(impl().RegisteredPlugins().size(), 1u);
  fresh->Continue();
}

TEST_F(PluginRegistrationTest, PluginTheAgentDisablesIsAcknowledgedDisabledAndNotShown) {
  // Set before the server starts, so that the handler already refuses when the registration
  // arrives.
  handler_.refuseEnabling = true;
  Start();
  const auto client = Client(kSignedGUID, {"--frames", "1"});
  ASSERT_TRUE(PumpUntilLine(*client, "batch"));
  EXPECT_EQ(Frames(*client)[0]["enable"], false);
  // Disabled is not refused: the client gets its acknowledgement and stays connected, but the
  // renderer never hears of it.
  EXPECT_TRUE(renderer_->CallsOf("registerPlugin").empty());
  client->Continue();
}

}  // namespace
}  // namespace plugin_test
