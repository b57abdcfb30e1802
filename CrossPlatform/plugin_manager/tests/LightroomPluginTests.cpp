// The Lightroom plug-in inside the agent against a Lightroom side played by a Python
// process listening on both loopback ports: the retry schedule on a fake timer, the
// registration answer, tool messages reaching the host, what crosses while disconnected,
// switching off, a listener of another process, and the length of a line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <utility>
#include <boost/asio.hpp>
#include <condition_variable>
#include <mutex>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/LightroomPlugin.h"
#include "CrossPlatform/plugin_manager/src/TcpSocketTable.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "testing/Patience.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr std::uint32_t kDial = 0x6B350;
constexpr std::uint32_t kUnit = 0x0D1E2F31;
const std::chrono::milliseconds kGuard = corv::testing::patience();

// The retry timer as a fake clock: records each delay armed; the test fires the pending one.
class FakeTimers {
 public:
  class Timer : public LightroomPlugin::RetryTimer {
   public:
    Timer(FakeTimers& owner, boost::asio::io_context& io) : owner_(owner), io_(io) {}
    void arm(std::chrono::milliseconds delay, std::function<void()> fired) override {
      std::lock_guard lock(owner_.mutex_);
      owner_.armed_.push_back(static_cast<int>(delay.count() / 1000));
      owner_.pending_ = std::move(fired);
      owner_.io_ = &io_;
      owner_.changed_.notify_all();
    }
    void cancel() override {
      std::lock_guard lock(owner_.mutex_);
      owner_.pending_ = {};
    }

   private:
    FakeTimers& owner_;
    boost::asio::io_context& io_;
  };

  LightroomPlugin::RetryTimerMaker maker() {
    return [this](boost::asio::io_context& io) { return std::make_unique<Timer>(*this, io); };
  }
  // Waits until `count` waits were armed; their delays in seconds.
  std::vector<int> WaitForArms(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kGuard, [&] { return armed_.size() >= count; });
    return armed_;
  }
  // Fires the pending wait on the plug-in's thread (false when none is pending).
  bool Fire() {
    std::lock_guard lock(mutex_);
    if (!pending_) return false;
    boost::asio::post(*io_, std::move(pending_));
    pending_ = {};
    return true;
  }
  bool Pending() {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(pending_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> armed_;
  std::function<void()> pending_;
  boost::asio::io_context* io_ = nullptr;
};

class RecordingHost : public PluginManager::INativePlugin::Events {
 public:
  void ToolChanged(const GUID&, const std::string&) override {}
  void ToolOptionUpdated(const GUID&, const GUID&, const std::string&, const std::string&,
                         const std::string&) override {}
  void HandleGenericResponseMessage(const GenericResponseMessage&) override {}
  void HandleToolChangeMessage(const ToolChangeMessage& message) override { Record("tool_change " + message.ToolId()); }
  void HandleToolUpdateMessage(const ToolUpdateMessage& message) override {
    Record("tool_update " + message.ToolId() + " " + std::to_string(message.Options().size()));
  }
  void HandleDisconnect(const GUID& session) override { Record("disconnect " + session.ToString()); }
  void HandleGetPluginFlags(const GUID& guid, std::vector<std::string>& flags) override {
    Record("flags " + guid.ToString());
    flags = {"developer_mode", "made_up_flag"};
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool WaitFor(const std::string& call, std::size_t count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard,
                             [&] { return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call)) >= count; });
  }

 private:
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
};

class LightroomPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  }

  // The Lightroom side binds both ports as the system chooses them and tells them.
  void StartLightroom(bool receiving = true) {
    std::vector<std::string> argv = {"/usr/bin/python3", CORV_LIGHTROOM_SIDE, "0", "0"};
    if (!receiving) argv.push_back("--no-receive");
    lightroom_ = std::make_unique<plugin_test::ClientProcess>(argv);
    ASSERT_TRUE(lightroom_->WaitForCount("listening", 1));
    ReadPorts(*lightroom_, sendPort_, receivePort_);
  }

  // The "ports SEND RECEIVE" line a helper prints once it holds both ports.
  static void ReadPorts(plugin_test::ClientProcess& process, std::uint16_t& send, std::uint16_t& receive) {
    ASSERT_TRUE(process.WaitForLines("ports ", 1));
    std::istringstream line(process.After("ports ").front());
    unsigned sendPort = 0, receivePort = 0;
    ASSERT_TRUE(line >> sendPort >> receivePort) << line.str();
    ASSERT_NE(sendPort, 0u);
    ASSERT_NE(receivePort, 0u);
    send = static_cast<std::uint16_t>(sendPort);
    receive = static_cast<std::uint16_t>(receivePort);
  }

  std::unique_ptr<LightroomPlugin> MakePlugin() {
    LightroomPlugin::Options options;
    options.sendPort = sendPort_;
    options.receivePort = receivePort_;
    options.makeTimer = timers_.maker();
    auto plugin = std::make_unique<LightroomPlugin>(host_clock::MonotonicMilliseconds, std::move(options));
    // As the host's registration record does.
    plugin->pluginGUID_ = GUID::FromString("e9710460-cf66-49a2-80ed-5ee8a1b267e5");
    plugin->sessionGUID_ = session_;
    plugin->Subscribe(&host_);
    return plugin;
  }

  // Enabled and activated with the Lightroom side's process; both connections up.
  void Connect(LightroomPlugin& plugin, std::size_t armsBefore = 0) {
    plugin.Enable(true);
    plugin.Activate(true, static_cast<std::uint32_t>(lightroom_->Pid()));
    ASSERT_EQ(timers_.WaitForArms(armsBefore + 1).back(), 1);  // the receive connection's delay
    ASSERT_TRUE(timers_.Fire());
    ASSERT_TRUE(WaitUntil([&] { return plugin.connected(); }));
  }

  bool WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kGuard;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::vector<nlohmann::json> Received() {
    std::vector<nlohmann::json> lines;
    for (const std::string& line : lightroom_->After("line ")) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::string Register() const {
    return R"(send {"message_type": "register", "plugin_guid": "e9710460-cf66-49a2-80ed-5ee8a1b267e5", "PID": 4711,)"
           R"( "application_version": "13.1"})";
  }

  std::uint16_t sendPort_ = 0;
  std::uint16_t receivePort_ = 0;
  GUID session_ = GUID::FromRandom();
  FakeTimers timers_;
  RecordingHost host_;
  std::unique_ptr<plugin_test::ClientProcess> lightroom_;
};

TEST_F(LightroomPluginTest, WithoutLightroomListeningTheProbeRunsFiveTimesQuicklyThenSlowly) {
  // Listening, but activated with another process's id (the test's): never used.
  StartLightroom();
  auto plugin = MakePlugin();
  plugin->Enable(true);
  plugin->Activate(true, static_cast<std::uint32_t>(::getpid()));
  for (int fired = 0; fired < 7; ++fired) {
    ASSERT_EQ(timers_.WaitForArms(fired + 1).size(), static_cast<std::size_t>(fired + 1));
    ASSERT_TRUE(timers_.Fire());
  }
  EXPECT_THAT(timers_.WaitForArms(8), ElementsAre(3, 3, 3, 3, 3, 10, 10, 10));
  plugin->WaitForIoThread();
  EXPECT_FALSE(plugin->connected());
  EXPECT_TRUE(plugin->connecting());
  EXPECT_EQ(lightroom_->Count("accepted tx"), 0u);

  // A process that listens nowhere gets the same schedule: it holds two ports (bound,
  // not listening, so no other process takes them) and the plug-in is pointed at them.
  lightroom_.reset();
  plugin_test::ClientProcess silent(
      {"/usr/bin/python3", "-c",
       "import socket, sys\n"
       "held = [socket.socket() for _ in range(2)]\n"
       "for s in held: s.bind(('127.0.0.1', 0))\n"
       "print('ports', *[s.getsockname()[1] for s in held], flush=True)\n"
       "sys.stdin.readline()\n"});
  std::uint16_t heldSend = 0, heldReceive = 0;
  ReadPorts(silent, heldSend, heldReceive);
  FakeTimers fresh;
  LightroomPlugin::Options options;
  options.sendPort = heldSend;
  options.receivePort = heldReceive;
  options.makeTimer = fresh.maker();
  LightroomPlugin other(host_clock::MonotonicMilliseconds, std::move(options));
  other.Enable(true);
  other.Activate(true, static_cast<std::uint32_t>(silent.Pid()));
  for (int fired = 0; fired < 6; ++fired) {
    fresh.WaitForArms(fired + 1);
    ASSERT_TRUE(fresh.Fire());
  }
  EXPECT_THAT(fresh.WaitForArms(7), ElementsAre(3, 3, 3, 3, 3, 10, 10));
  silent.Continue();
}

TEST_F(LightroomPluginTest, TheReceiveConnectionIsTriedASecondAfterTheSendOneFiveTimesThenTheCycleRestarts) {
  StartLightroom(/*receiving=*/false);
  auto plugin = MakePlugin();
  plugin->Enable(true);
  plugin->Activate(true, static_cast<std::uint32_t>(lightroom_->Pid()));
  ASSERT_TRUE(lightroom_->WaitForCount("accepted tx", 1));
  for (std::size_t fired = 0; fired < 6; ++fired) {
    timers_.WaitForArms(fired + 1);
    ASSERT_TRUE(timers_.Fire());
  }
  // After the send connection, 1 s; five receive retries at 1 s; the send connection
  // closed and the cycle again 1 s later.
  EXPECT_THAT(timers_.WaitForArms(7), ElementsAre(1, 1, 1, 1, 1, 1, 1));
  EXPECT_TRUE(lightroom_->WaitForCount("closed tx", 1));
  ASSERT_TRUE(timers_.Fire());
  EXPECT_TRUE(lightroom_->WaitForCount("accepted tx", 2));
  EXPECT_EQ(timers_.WaitForArms(8).back(), 1);

  // Once Lightroom listens for it, the receive connection comes up.
  lightroom_->Send("listen-rx");
  ASSERT_TRUE(lightroom_->WaitForCount("done listen-rx", 1));
  ASSERT_TRUE(timers_.Fire());
  EXPECT_TRUE(WaitUntil([&] { return plugin->connected(); }));
  EXPECT_TRUE(lightroom_->WaitForCount("accepted rx", 1));
}

// The receive port answered by another process than the activated one: each connection
// is closed at once and counts as a failed attempt.
TEST_F(LightroomPluginTest, AReceiveConnectionToAnotherProcessIsClosedAndRetried) {
  StartLightroom(/*receiving=*/false);
  // It listens on the receive port the Lightroom side holds without listening.
  plugin_test::ClientProcess other({"/usr/bin/python3", CORV_LIGHTROOM_SIDE, "0", std::to_string(receivePort_)});
  ASSERT_TRUE(other.WaitForCount("listening", 1));
  auto plugin = MakePlugin();
  plugin->Enable(true);
  plugin->Activate(true, static_cast<std::uint32_t>(lightroom_->Pid()));
  ASSERT_TRUE(lightroom_->WaitForCount("accepted tx", 1));
  for (std::size_t fired = 0; fired < 3; ++fired) {
    timers_.WaitForArms(fired + 1);
    ASSERT_TRUE(timers_.Fire());
    ASSERT_TRUE(other.WaitForCount("closed rx", fired + 1));
  }
  EXPECT_THAT(timers_.WaitForArms(4), ElementsAre(1, 1, 1, 1));
  EXPECT_EQ(other.Count("accepted rx"), 3u);
  plugin->WaitForIoThread();
  EXPECT_FALSE(plugin->connected());
  other.Send("quit");
}

TEST_F(LightroomPluginTest, ARegistrationGetsTheAcknowledgementAndTheActivationThenToolMessagesReachTheHost) {
  StartLightroom();
  auto plugin = MakePlugin();
  // A turn while nothing is connected is dropped, not sent later.
  plugin->TurnEvent(kDial, kUnit, "changetoolvalue", 9, 9, "Lost", "lost");
  Connect(*plugin);
  ASSERT_TRUE(lightroom_->WaitForCount("accepted rx", 1));

  lightroom_->Send(Register());
  ASSERT_TRUE(WaitUntil([&] { return lightroom_->After("line ").size() >= 2; }));
  lightroom_->Send(R"(send {"message_type": "tool_change", "session_id": ")" + session_.ToString() +
                   R"(", "tool_id": "Exposure"})");
  lightroom_->Send(R"(send {"message_type": "tool_update", "session_id": ")" + session_.ToString() +
                   R"(", "tool_id": "Exposure", "tool_options": [{"name": "Value", "value": 0.5}]})");
  lightroom_->Send("send not json");
  ASSERT_TRUE(host_.WaitFor("tool_update Exposure 1")) << ::testing::PrintToString(host_.Calls());
  EXPECT_THAT(host_.Calls(), ElementsAre("flags e9710460-cf66-49a2-80ed-5ee8a1b267e5", "tool_change Exposure",
                                         "tool_update Exposure 1"));

  plugin->TouchEvent(kDial, kUnit, true, "Exposure", "Value");
  plugin->TurnEvent(kDial, kUnit, "changetoolvalue", -2, -1, "Exposure", "Value");
  plugin->ButtonEvent(kDial, kUnit, "next_photo", PluginManager::ButtonState::Pressed);
  plugin->Transmit("{\"message_type\": \n\"made_up\"}\n");
  ASSERT_TRUE(WaitUntil([&] { return lightroom_->After("line ").size() >= 6; }));
  const auto lines = Received();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["message_type"], "register_ack");
  EXPECT_EQ(lines[0]["status"], 200);
  EXPECT_EQ(lines[0]["enable"], true);
  EXPECT_EQ(lines[0]["flags"], nlohmann::json({"developer_mode", "made_up_flag"}));
  EXPECT_EQ(lines[0]["session_id"], session_.ToString());
  EXPECT_EQ(lines[1]["message_type"], "activate_plugin");
  EXPECT_EQ(lines[2]["message_type"], "vantor_touch_event");
  EXPECT_EQ(lines[3]["message_type"], "vantor_turn_event");
  EXPECT_EQ(lines[3]["task_options"]["current_tool"], "Exposure");
  EXPECT_EQ(lines[3]["delta"], -2);
  EXPECT_EQ(lines[4]["message_type"], "controlid_click_event");
  // The line feeds of a sent text are taken out: one line.
  EXPECT_EQ(lines[5]["message_type"], "made_up");

  // Deactivation keeps the connections and tells Lightroom.
  plugin->Activate(false, 0);
  ASSERT_TRUE(WaitUntil([&] { return lightroom_->After("line ").size() >= 7; }));
  EXPECT_EQ(Received()[6]["message_type"], "deactivate_plugin");
  EXPECT_TRUE(plugin->connected());
}

TEST_F(LightroomPluginTest, SwitchingOffClosesBothConnectionsAndStartsNoCycle) {
  StartLightroom();
  auto plugin = MakePlugin();
  Connect(*plugin);
  plugin->Enable(false);
  EXPECT_TRUE(lightroom_->WaitForCount("closed tx", 1));
  EXPECT_TRUE(lightroom_->WaitForCount("closed rx", 1));
  plugin->WaitForIoThread();
  EXPECT_FALSE(plugin->connected());
  EXPECT_FALSE(plugin->connecting());
  EXPECT_FALSE(timers_.Pending());
  EXPECT_EQ(lightroom_->Count("accepted tx"), 1u);
  EXPECT_TRUE(host_.WaitFor("disconnect " + session_.ToString()));
  plugin->TurnEvent(kDial, kUnit, "changetoolvalue", 1, 1, "Exposure", "Value");
  plugin->WaitForIoThread();
  EXPECT_THAT(lightroom_->After("line "), IsEmpty());
}

TEST_F(LightroomPluginTest, ALineOf2048BytesIsReadAndALongerOneDisconnectsAndTheCycleRestarts) {
  StartLightroom();
  auto plugin = MakePlugin();
  Connect(*plugin);
  ASSERT_TRUE(lightroom_->WaitForCount("accepted rx", 1));
  std::string change = R"({"message_type": "tool_change", "session_id": ")" + session_.ToString() +
                       R"(", "tool_id": "T"})";
  change.insert(change.size() - 2, std::string(LightroomPlugin::kMaxLineLength - change.size(), 'x'));
  ASSERT_EQ(change.size(), 2048u);
  lightroom_->Send("send " + change);
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& call : host_.Calls())
      if (call.rfind("tool_change T", 0) == 0) return true;
    return false;
  }));
  EXPECT_TRUE(plugin->connected());

  lightroom_->Send("raw 2049");
  EXPECT_TRUE(lightroom_->WaitForCount("closed tx", 1));
  EXPECT_TRUE(host_.WaitFor("disconnect " + session_.ToString()));
  // Still enabled: a new cycle connects again at once.
  EXPECT_TRUE(lightroom_->WaitForCount("accepted tx", 2));
}

}  // namespace

// ---- the kernel's socket table -----------------------------------------------------

namespace tcp_table = tcp_socket_table;

TEST(TcpSocketTableTest, EntriesParseAndTheirOwnersAreTheProcessesHoldingThem) {
  // A socket of this process, for its inode.
  const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(held, 0);
  struct stat status {};
  ASSERT_EQ(::fstat(held, &status), 0);
  const std::string inode = std::to_string(status.st_ino);
  const std::string uid = std::to_string(::getuid());
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      // 127.0.0.1:35801 listening, held by this process.
      "   0: 0100007F:8BD9 00000000:0000 0A 00000000:00000000 00:00000000 00000000  " + uid + "        0 " + inode +
      " 1 0000000000000000 100 0 0 10 0\n"
      // An accepted connection still in the queue (inode 0): 127.0.0.1:35801 <- 127.0.0.1:40000.
      "   1: 0100007F:8BD9 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  " + uid + "        0 0 1\n"
      // The same, of another user.
      "   2: 0100007F:8BD9 0100007F:9C41 01 00000000:00000000 00:00000000 00000000  " + std::to_string(::getuid() + 1) +
      "        0 0 1\n"
      "   garbage line\n";
  const auto entries = tcp_table::parse(table);
  ASSERT_EQ(entries.size(), 3u);
  const tcp_table::Endpoint listening{tcp_table::mappedIPv4(127, 0, 0, 1), 35801};
  EXPECT_EQ(entries[0].local, listening);
  EXPECT_EQ(entries[0].state, tcp_table::kListening);
  EXPECT_EQ(entries[0].inode, status.st_ino);

  EXPECT_TRUE(tcp_table::processListensAt(entries, ::getpid(), ::getuid(), listening));
  EXPECT_FALSE(tcp_table::processListensAt(entries, ::getpid(), ::getuid() + 1, listening));
  EXPECT_FALSE(tcp_table::processListensAt(entries, ::getpid(), ::getuid(), {listening.address, 35802}));
  // Another process does not hold the socket.
  const pid_t parent = ::getppid();
  EXPECT_FALSE(tcp_table::processListensAt(entries, parent, ::getuid(), listening));

  const tcp_table::Endpoint ours{tcp_table::mappedIPv4(127, 0, 0, 1), 40000};
  EXPECT_TRUE(tcp_table::peerBelongsTo(entries, ::getpid(), ::getuid(), ours, listening));
  EXPECT_FALSE(tcp_table::peerBelongsTo(entries, ::getpid(), ::getuid(), {ours.address, 40001}, listening));
  EXPECT_FALSE(tcp_table::peerBelongsTo(entries, ::getpid(), ::getuid(), {ours.address, 40002}, listening));

  // A listener on the unspecified address takes loopback connections; IPv6 entries parse.
  const auto any = tcp_table::parse(
      "heading\n"
      "   0: 00000000:8BD9 00000000:0000 0A 00000000:00000000 00:00000000 00000000  " + uid + " 0 " + inode + "\n"
      "   1: 00000000000000000000000001000000:8BDA 00000000000000000000000000000000:0000 0A 00000000:00000000 "
      "00:00000000 00000000  " + uid + " 0 " + inode + "\n");
  ASSERT_EQ(any.size(), 2u);
  EXPECT_TRUE(tcp_table::processListensAt(any, ::getpid(), ::getuid(), listening));
  tcp_table::Address loopback6{};
  loopback6[15] = 1;
  EXPECT_EQ(any[1].local.address, loopback6);
  ::close(held);
}
