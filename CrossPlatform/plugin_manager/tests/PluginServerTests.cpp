// The plug-in host's WebSocket server over real loopback sockets: who may connect, what a
// frame does, the server's start, stop and listen retries, and sending to a session.

#include <arpa/inet.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "generated/CorvTreePaths.h"
#include "testing/netns/OwnNamespaces.h"
#include "testing/TiedChild.h"

namespace plugin_test {
namespace {

using Impl = PluginManager::PluginManagerImpl;


struct OriginCase {
  const char* name;
  std::optional<std::string> origin;
  const char* report;
};

TEST_F(PluginServerTest, OriginOfTheHandshakeDecidesWhoMayConnect) {
  // A minute of the host's clock between the cases: each one's lines are written.
  StartListening();
  const OriginCase cases[] = {
      {"absent", std::nullopt, "open"},
      {"ws localhost in capitals with a port", "ws://LOCALHOST:9", "open"},
      {"ws 127.0.0.1", "ws://127.0.0.1", "open"},
      {"null", "null", "rejected 403"},
      {"http localhost", "http://localhost", "rejected 403"},
      {"ws other host", "ws://example.com", "rejected 403"},
      {"no URI", "%%%", "rejected 403"},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.AdvanceAMinute();
    std::vector<std::string> arguments;
    if (c.origin) arguments = {"--origin", *c.origin};
    const std::vector<std::string> report = RunPythonClient(port_, arguments);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.front(), c.report);
  }
  EXPECT_TRUE(log_.Has("-- WebSockets Server, on_validate: rejecting connection from null"));
  EXPECT_EQ(log_.Find("-- WebSockets Server, on_validate: rejecting connection from ws://example.com")->level, 0u);
  EXPECT_TRUE(log_.Has("-- WebSockets Server, on_validate: origin host: localhost"));
}

TEST_F(PluginServerTest, FrameOfMoreThan2048BytesClosesWith1011) {
  StartListening();
  EXPECT_EQ(RunPythonClient(port_, {"--frame-size", "2048"}),
            (std::vector<std::string>{"open", "open-after-frames"}));
  // The 2048-byte frame reached the parser: a register message without its members.
  EXPECT_TRUE(log_.Has("Caught RapidJsonUtils Exception: Member \"plugin_guid\" does not exist"));
  EXPECT_EQ(RunPythonClient(port_, {"--frame-size", "2049"}),
            (std::vector<std::string>{"open", "closed 1011 Connection rejected."}));
  EXPECT_EQ(log_.Count("Message too long received. Closing connection."), 1u);
  // Far past the size a message is read whole at: the same close, the same line (a minute
  // later, so that it is not held back).
  clock_.AdvanceAMinute();
  EXPECT_EQ(RunPythonClient(port_, {"--frame-size", "1000000"}),
            (std::vector<std::string>{"open", "closed 1011 Connection rejected."}));
  EXPECT_EQ(log_.Count("Message too long received. Closing connection."), 2u);
}

TEST_F(PluginServerTest, TextFramesAreNotJudgedAsUtf8AndABadOneKeepsTheConnection) {
  StartListening();
  BeastPluginClient client;
  ASSERT_TRUE(client.Connect(port_));
  client.Send("{\"message_type\":\"caf\xe9\"}");  // Latin-1
  client.Send(std::string(3000, '\xe9'));          // over the host's limit as well
  ASSERT_TRUE(log_.WaitFor("Invalid message received."));
  ASSERT_TRUE(log_.WaitFor("Message too long received. Closing connection."));
  EXPECT_EQ(client.Read(), std::nullopt);
  EXPECT_EQ(client.CloseReason().code, boost::beast::websocket::close_code::internal_error);

  // Split over frames, a message with bad bytes reaches the parser whole (a minute later,
  // so that its line is not held back).
  clock_.AdvanceAMinute();
  BeastPluginClient split;
  ASSERT_TRUE(split.Connect(port_));
  split.SendInFragments({"{\"message_type\":\"register\",", "\"plugin_guid\":\"\xff\xfe\"}"});
  ASSERT_TRUE(log_.WaitFor("Invalid message received.", 2));
  manager_->StopServer();
  EXPECT_EQ(split.Read(), std::nullopt);
  EXPECT_EQ(split.CloseReason().code, boost::beast::websocket::close_code::going_away);
}

// Each bad frame is refused; the user's lines about them are one a minute, the next one
// counting those held back.
TEST_F(PluginServerTest, BadJsonAndUnknownTypesLeaveTheConnectionOpenWithoutAnswer) {
  StartListening();
  EXPECT_EQ(RunPythonClient(port_, {"--frame", "{not json", "--frame", R"({"message_type":"Register"})",
                                    "--frame", R"({"message_type":"hello"})"}),
            (std::vector<std::string>{"open", "open-after-frames"}));
  EXPECT_EQ(log_.Count("Invalid message received."), 1u);
  EXPECT_TRUE(log_.Has("PluginMessage::ParsePluginMessage() - invalid JSON content. IGNORING message."));
  clock_.AdvanceAMinute();
  EXPECT_EQ(RunPythonClient(port_, {"--frame", "{not json"}), (std::vector<std::string>{"open", "open-after-frames"}));
  EXPECT_TRUE(log_.Has("Invalid message received. (2 more like it held back)"));
}

// In a network namespace of its own (so the default port is free), with a second
// interface that has an address of its own: the server listens on 127.0.0.1 alone.
TEST(PluginServerLoopbackTest, ListensOnLoopbackAddressAndDefaultPortOnly) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string report;
    const auto finish = [&](int code) {
      (void)!::write(pipeFds[1], report.data(), report.size());
      ::_exit(code);
    };
    // In a user namespace of its own where this user may not make one alone; the system's
    // ip tool then administers it through an ambient capability.
    int error = corv::testing::UnshareForThisUser(CLONE_NEWNET);
    if (!error && ::geteuid() != 0) error = corv::testing::KeepNetworkAdministrationAcrossExec();
    if (error) {
      report = std::string("this machine lets this user make no network namespace, neither alone nor in a user "
                           "namespace of its own: ") +
               std::strerror(error);
      finish(2);
    }
    const bool otherInterface =
        std::system("ip link set lo up && "
                    "{ ip link add corv0 type dummy 2>/dev/null || ip link add corv0 type veth peer name corv1; } && "
                    "ip addr add 10.200.0.1/24 dev corv0 && ip link set corv0 up") == 0;
    if (!otherInterface) {
      report = "no dummy or veth interface can be made here";
      finish(2);
    }
    runloop::ManualRunLoop loop;
    LogRecorder log;
    {
      PluginManager manager{host_clock::MonotonicMilliseconds, loop};
      manager.StartServer();
      if (!log.WaitFor("-- WebSockets Server: we succeded listening to the port.")) {
        report = "server did not listen";
        finish(1);
      }
      const auto connectTo = [](const char* address) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(Impl::kDefaultPort);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        const int error = result == 0 ? 0 : errno;
        ::close(fd);
        return error;
      };
      report += "127.0.0.1:" + std::to_string(connectTo("127.0.0.1")) + ";";
      report += "127.0.0.2:" + std::to_string(connectTo("127.0.0.2")) + ";";
      report += "10.200.0.1:" + std::to_string(connectTo("10.200.0.1")) + ";";
      // The listening sockets of the namespace, as the kernel lists them (state 0A).
      std::string listening;
      FILE* table = std::fopen("/proc/net/tcp", "r");
      char line[512];
      while (table && std::fgets(line, sizeof line, table)) {
        unsigned slot, address, port, remoteAddress, remotePort, state;
        if (std::sscanf(line, " %u: %8X:%4X %8X:%4X %2X", &slot, &address, &port, &remoteAddress, &remotePort,
                        &state) == 6 &&
            state == 0x0A) {
          in_addr bound{};
          bound.s_addr = address;  // the kernel writes the address in network order
          listening += std::string(::inet_ntoa(bound)) + ":" + std::to_string(port) + "\n";
        }
      }
      if (table) std::fclose(table);
      report += "listening:" + listening;
      manager.StopServer();
      manager.impl().ServerEnded().Wait(kGuard);
    }
    finish(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[1024];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << report;
  ASSERT_EQ(WEXITSTATUS(status), 0) << report;
  const std::string refused = std::to_string(ECONNREFUSED);
  EXPECT_NE(report.find("127.0.0.1:0;"), std::string::npos) << report;
  EXPECT_NE(report.find("127.0.0.2:" + refused + ";"), std::string::npos) << report;
  EXPECT_NE(report.find("10.200.0.1:" + refused + ";"), std::string::npos) << report;
  EXPECT_NE(report.find("listening:127.0.0.1:10134\n"), std::string::npos) << report;
}

// In a process of its own with the usual limit of 1024 descriptors, as many of them held as
// the agent holds besides its plug-ins: 900 connections that never register leave room for
// a plug-in, which registers.
TEST(PluginServerLimitsTest, NineHundredIdleConnectionsUnderA1024LimitLeaveRoomForAPlugin) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string report;
    const auto finish = [&](int code) {
      (void)!::write(pipeFds[1], report.data(), report.size());
      ::_exit(code);
    };
    rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      report = std::string("the descriptor limit cannot be set: ") + std::strerror(errno);
      finish(2);
    }
    const auto openDescriptors = [] {
      std::size_t count = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
      return count;
    };
    while (openDescriptors() < 124) ::open("/dev/null", O_RDONLY);
    runloop::ManualRunLoop loop;
    LogRecorder log;
    {
      PluginManager manager{host_clock::MonotonicMilliseconds, loop};
      auto& impl = manager.impl();
      impl.SetPort(0);
      impl.SetRegistrationHandler([&impl](const std::shared_ptr<RegistrationMessage>&, const ConnectionHandle& c) {
        impl.AddConnection(kSessionGUID, c);
      });
      manager.StartServer();
      if (!log.WaitFor("-- WebSockets Server: we succeded listening to the port.")) {
        report = "server did not listen";
        finish(1);
      }
      const std::uint16_t port = impl.ListeningPort();
      ClientProcess idle({"/usr/bin/python3", CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/idle_connections.py",
                          "--port", std::to_string(port), "--count", "900"});
      if (!idle.WaitForCount("ready", 1)) {
        report = "the idle connections were not made";
        finish(1);
      }
      try {
        BeastPluginClient plugin;
        if (!plugin.Connect(port)) {
          report = "the plug-in's handshake failed";
          finish(1);
        }
        plugin.Send(R"({"message_type":"register","plugin_guid":")" + kPluginGUID.ToString() + R"(","PID":1})");
        if (!log.WaitFor("Connection entered for session " + kSessionGUID.ToString())) {
          report = "the plug-in did not register";
          finish(1);
        }
      } catch (const std::exception& error) {
        report = std::string("the plug-in could not connect: ") + error.what();
        finish(1);
      }
      if (!log.Has("-- WebSockets Server: too many connections without a registered plugin of one user; ending the oldest.")) {
        report = "no connection was ended";
        finish(1);
      }
      idle.Continue();
      manager.StopServer();
      manager.impl().ServerEnded().Wait(kGuard);
    }
    finish(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[1024];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << report;
  EXPECT_EQ(WEXITSTATUS(status), 0) << report;
}

TEST_F(PluginServerTest, ConnectionThatRegistersNothingWithinTenSecondsIsEnded) {
  StartListening();
  BeastPluginClient idle;
  ASSERT_TRUE(idle.Connect(port_));
  clock_.Advance(9'999);
  BeastPluginClient young;  // accepted 9.999 s of the host's clock after the first
  ASSERT_TRUE(young.Connect(port_));
  clock_.Advance(1);
  EXPECT_EQ(idle.Read(), std::nullopt);
  EXPECT_TRUE(log_.Has("-- WebSockets Server: ending a connection that registered no plugin within 10 s."));
  EXPECT_EQ(log_.Count("-- WebSockets Server: ending a connection that registered no plugin within 10 s."), 1u);
  manager_->StopServer();
  EXPECT_EQ(young.Read(), std::nullopt);
  EXPECT_EQ(young.CloseReason().code, boost::beast::websocket::close_code::going_away);
}

TEST_F(PluginServerTest, StartTwiceAndStopTwiceSayAlreadyStartedAndAlreadyStopped) {
  StartListening();
  manager_->StartServer();
  EXPECT_TRUE(log_.Has("Already started."));
  EXPECT_EQ(impl().ServerStateValue(), Impl::kStarted);
  manager_->StopServer();
  EXPECT_EQ(impl().ServerStateValue(), Impl::kStopping);
  manager_->StopServer();
  EXPECT_TRUE(log_.Has("Already stopped."));
  ASSERT_TRUE(impl().ServerEnded().Wait(kGuard));
  EXPECT_TRUE(log_.Has("The WebSockets Server has stopped."));
}

TEST_F(PluginServerTest, StopThenStartDropsTheOldRunsJobs) {
  StartListening();
  manager_->StopServer();
  manager_->StartServer();
  EXPECT_EQ(impl().StopCount(), 1u);
  EXPECT_EQ(impl().ServerStateValue(), Impl::kStarted);
  WaitUntilListening(2);
  loop_.runUntilIdle();
  EXPECT_TRUE(log_.Has("Skipping invalidated stopJob (stop count 0 does not match current 1)."));
  // The new run serves.
  BeastPluginClient client;
  EXPECT_TRUE(client.Connect(port_));
}

TEST_F(PluginServerTest, TakenPortIsRetriedQuicklyTwentyTimesThenSlowlyUntilStopped) {
  // Another process's listener on the port.
  const int other = TakenPort();
  ASSERT_FALSE(HasFailure());

  std::mutex mutex;
  std::vector<int> waits;
  impl().SetListenRetryWait([&](std::chrono::seconds wanted, SignalEvent& stopRequested) {
    std::size_t count;
    {
      std::lock_guard lock(mutex);
      waits.push_back(static_cast<int>(wanted.count()));
      count = waits.size();
    }
    // The first 21 waits pass at once; the 22nd lasts until the stop.
    return count < 22 ? stopRequested.Wait(std::chrono::milliseconds(0)) : stopRequested.Wait(kGuard);
  });
  manager_->StartServer();
  ASSERT_TRUE(log_.WaitFor("-- WebSockets Server: waiting for another 120 [s] before retrying", 2));
  manager_->StopServer();
  ASSERT_TRUE(impl().ServerEnded().Wait(kGuard));
  EXPECT_TRUE(log_.Has("-- WebSockets Server has been requested to stop. Breaking out of retry loop."));
  EXPECT_TRUE(log_.Has("-- websocketpp::server::listen exception: Address already in use"));
  std::vector<int> expected(20, 3);
  expected.push_back(120);
  expected.push_back(120);
  std::lock_guard lock(mutex);
  EXPECT_EQ(waits, expected);
  ::close(other);
}

TEST_F(PluginServerTest, RunThatOutlivesTheStartsWaitsEndsBeforeTheNextRunBegins) {
  // Another listener holds the port: the first run waits between listen attempts, in a
  // wait that outlasts its stop until the test lets it go.
  const int other = TakenPort();
  ASSERT_FALSE(HasFailure());
  SignalEvent release;
  std::atomic<int> waits{0};
  impl().SetListenRetryWait([&](std::chrono::seconds, SignalEvent& stopRequested) {
    if (waits++ == 0) release.Wait(kGuard);
    return stopRequested.Wait(kGuard);
  });
  manager_->StartServer();
  ASSERT_TRUE(log_.WaitFor("-- websocketpp::server::listen exception: Address already in use"));
  manager_->StopServer();
  // The first run is still in its wait after the start's five waits for it.
  manager_->StartServer();
  EXPECT_TRUE(log_.Has("Couldn't shut down WebSockets Server after 5 attempts; the new one starts once it has ended."));
  ::close(other);
  release.Signal();
  ASSERT_TRUE(log_.WaitFor("-- WebSockets Server has been requested to stop. Breaking out of retry loop."));
  WaitUntilListening(1);
  // The first run's end neither ended the second's server nor reported its end.
  EXPECT_FALSE(impl().ServerEnded().IsSignalled());
  EXPECT_EQ(waits.load(), 1);
  BeastPluginClient client;
  EXPECT_TRUE(client.Connect(port_));
  manager_->StopServer();
  EXPECT_EQ(client.Read(), std::nullopt);
  EXPECT_EQ(client.CloseReason().code, boost::beast::websocket::close_code::going_away);
}

TEST_F(PluginServerTest, SendingToASessionWithoutConnectionSendsNothing) {
  StartListening();
  BeastPluginClient client;
  ASSERT_TRUE(client.Connect(port_));
  manager_->SendMessageToPlugin(kSessionGUID, R"({"message_type":"enable_plugin","enabled":true})");
  // The client's own ping is answered while nothing else came: stop the server and see
  // the close frame come first.
  manager_->StopServer();
  EXPECT_EQ(client.Read(), std::nullopt);
  EXPECT_EQ(client.CloseReason().code, boost::beast::websocket::close_code::going_away);
}

TEST_F(RegisteringServerTest, ToolChangeActsOnlyFromTheConnectionOfItsSession) {
  BeastPluginClient owner;
  RegisterClient(owner);
  const std::string toolChange =
      R"({"message_type":"tool_change","session_id":")" + kSessionGUID.ToString() + R"(","tool_id":"brush"})";

  BeastPluginClient stranger;
  ASSERT_TRUE(stranger.Connect(port_));
  stranger.Send(toolChange);
  ASSERT_TRUE(log_.WaitFor("Dropping tool change message for session " + kSessionGUID.ToString() +
                           ": not registered on this connection."));
  loop_.runUntilIdle();
  EXPECT_EQ(impl().RegisteredPlugins().FindBySessionGUID(kSessionGUID)->CurrentToolId(), "");

  owner.Send(toolChange);
  EXPECT_TRUE(PumpUntil(
      [&] { return impl().RegisteredPlugins().FindBySessionGUID(kSessionGUID)->CurrentToolId() == "brush"; }));
}

TEST_F(RegisteringServerTest, ConnectionClosedBeforeItsRegistrationRanEndsUnregistered) {
  BeastPluginClient client;
  ASSERT_TRUE(client.Connect(port_));
  client.Send(Register());
  client.Close();
  // The server read the registration before the close; its job runs only now, after the
  // connection has closed.
  ASSERT_TRUE(PumpUntil([&] { return log_.Has("Registered plugin /opt/sketcher/bin/sketcher was disconnected. "
                                              "Removing it from list."); }));
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
}

TEST_F(RegisteringServerTest, SentMessageReachesTheSessionsConnectionAndStopClosesWith1001) {
  BeastPluginClient client;
  RegisterClient(client);
  manager_->SendMessageToPlugin(kSessionGUID, R"({"message_type":"enable_plugin","enabled":false})");
  EXPECT_EQ(client.Read(), R"({"message_type":"enable_plugin","enabled":false})");
  manager_->StopServer();
  EXPECT_EQ(client.Read(), std::nullopt);
  EXPECT_EQ(client.CloseReason().code, boost::beast::websocket::close_code::going_away);
  EXPECT_TRUE(log_.Has("-- terminating connection to plugin GUID: " + kSessionGUID.ToString()));
  ASSERT_TRUE(impl().ServerEnded().Wait(kGuard));
  EXPECT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().empty(); }));
}

}  // namespace
}  // namespace plugin_test
