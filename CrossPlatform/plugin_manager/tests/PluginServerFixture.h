#pragma once
// The plug-in host's server in a test process: the test's thread is the agent's main
// thread (a manual run loop it steps), the host runs on a free loopback port with a clock
// the test moves, every log line is kept, and clients connect over real sockets.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/RunLoopUntil.h"
#include "testing/ShellWord.h"

namespace plugin_test {

// A bound on every wait of these tests that only a hang reaches: a fault shows as a
// failure, never as a hang.
inline const std::chrono::milliseconds kGuard = corv::testing::patience();

// The host's clock, moved by the test (the server thread reads it too): the limiter of the
// lines connections cause lets a line of the same kind through again once a minute has
// passed on it. It outlives the host it is handed to.
class FakeHostClock {
 public:
  host_clock::Clock clock() {
    return [this] { return now_.load(); };
  }
  std::uint64_t Now() const { return now_.load(); }
  void Advance(std::uint64_t milliseconds) { now_ += milliseconds; }
  // Past the limiter's interval.
  void AdvanceAMinute() { Advance(60'000); }

 private:
  std::atomic<std::uint64_t> now_{5'000'000};
};

// Every line of the host's log, as the log library receives it.
class LogRecorder {
 public:
  LogRecorder() {
    plugin_log::setObserver([this](const plugin_log::Line& line) {
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      changed_.notify_all();
    });
  }
  ~LogRecorder() { plugin_log::setObserver({}); }

  std::size_t Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& line : lines_) count += line.text == text;
    return count;
  }
  bool Has(const std::string& text) const { return Count(text) > 0; }
  std::size_t CountStartingWith(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& line : lines_) count += line.text.rfind(prefix, 0) == 0;
    return count;
  }
  std::size_t CountAtLevel(unsigned level) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& line : lines_) count += line.level == level;
    return count;
  }
  // Waits until `text` has been logged `times` times; when it never is, says so with the
  // last lines logged.
  bool WaitFor(const std::string& text, std::size_t times = 1) {
    std::unique_lock lock(mutex_);
    const bool logged = changed_.wait_for(lock, kGuard, [&] {
      std::size_t count = 0;
      for (const auto& line : lines_) count += line.text == text;
      return count >= times;
    });
    if (!logged) {
      std::string seen;
      for (const auto& line : lines_) seen += line.text + '\n';
      corv::testing::reportGaveUp("\"" + text + "\" logged " + std::to_string(times) + " times",
                                  corv::testing::tailOf(seen));
    }
    return logged;
  }
  std::optional<plugin_log::Line> Find(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
      if (line.text == text) return line;
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<plugin_log::Line> lines_;
};

// A plug-in on a Boost.Beast client, driven from the test's thread.
class BeastPluginClient {
 public:
  // Connects and opens the WebSocket; false (with the HTTP status) when refused.
  bool Connect(std::uint16_t port, const std::optional<std::string>& origin = std::nullopt) {
    namespace websocket = boost::beast::websocket;
    boost::asio::ip::tcp::resolver resolver(io_);
    boost::beast::get_lowest_layer(ws_).expires_after(kGuard);
    boost::beast::get_lowest_layer(ws_).connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    boost::beast::get_lowest_layer(ws_).socket().set_option(boost::asio::ip::tcp::no_delay(true));
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (origin) request.set(boost::beast::http::field::origin, *origin);
    }));
    websocket::response_type response;
    boost::beast::error_code error;
    ws_.handshake(response, "127.0.0.1", "/", error);
    status_ = response.result_int();
    return !error;
  }
  unsigned Status() const { return status_; }
  void Send(const std::string& text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
  }
  // The next frame, or nullopt when the connection ended (with its close reason kept).
  std::optional<std::string> Read() {
    boost::beast::flat_buffer buffer;
    boost::beast::error_code error;
    boost::beast::get_lowest_layer(ws_).expires_after(kGuard);
    ws_.read(buffer, error);
    if (error) return std::nullopt;
    return boost::beast::buffers_to_string(buffer.data());
  }
  boost::beast::websocket::close_reason CloseReason() const { return ws_.reason(); }
  void Close() {
    boost::beast::error_code ignored;
    ws_.close(boost::beast::websocket::close_code::normal, ignored);
  }
  // One text message sent as a frame per piece.
  void SendInFragments(const std::vector<std::string>& pieces) {
    ws_.text(true);
    for (std::size_t i = 0; i < pieces.size(); ++i) ws_.write_some(i + 1 == pieces.size(), boost::asio::buffer(pieces[i]));
  }
  // Sends a close frame and leaves without waiting for the answer.
  void SendCloseAndLeave() {
    const unsigned char frame[] = {0x88, 0x82, 0, 0, 0, 0, 0x03, 0xE8};  // masked close 1000
    boost::beast::error_code ignored;
    boost::asio::write(boost::beast::get_lowest_layer(ws_).socket(), boost::asio::buffer(frame), ignored);
    boost::beast::get_lowest_layer(ws_).socket().close(ignored);
  }
  // Ends the connection with a reset (no close frame, no FIN).
  void Reset() {
    boost::beast::error_code ignored;
    auto& socket = boost::beast::get_lowest_layer(ws_).socket();
    socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
  unsigned status_ = 0;
};

// The outside client (python3-websockets under Debian's Python): its report lines.
inline std::vector<std::string> RunPythonClient(std::uint16_t port, const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 '" CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/plugin_client.py'";
  command += " --port " + std::to_string(port);
  for (const std::string& argument : arguments) command += " " + corv::testing::shellWord(argument);
  command += " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

class PluginServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_shared<PluginManager>(clock_.clock(), loop_);
    // The system chooses a free port as the server listens (a port chosen beforehand may
    // be taken by then).
    impl().SetPort(0);
  }
  void TearDown() override {
    manager_->StopServer();
    if (impl().ServerStateValue() != PluginManager::PluginManagerImpl::kStopped) {
      EXPECT_TRUE(impl().ServerEnded().Wait(kGuard));
    }
    loop_.runUntilIdle();
    manager_.reset();
  }

  PluginManager::PluginManagerImpl& impl() { return manager_->impl(); }
  // Starts the server and waits until it listens.
  void StartListening(std::size_t timesBefore = 0) {
    manager_->StartServer();
    WaitUntilListening(timesBefore + 1);
  }
  // Waits for the server's `times`th listen and takes the port it listens on.
  void WaitUntilListening(std::size_t times) {
    ASSERT_TRUE(log_.WaitFor("-- WebSockets Server: we succeded listening to the port.", times));
    port_ = impl().ListeningPort();
  }
  // A listener of another process's on a port the system chose, which the server is then
  // set to listen on; the listener's descriptor.
  int TakenPort() {
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(other, 1), 0);
    EXPECT_EQ(::getsockname(other, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
    impl().SetPort(port_);
    return other;
  }
  // Steps the main loop until `done` holds.
  bool PumpUntil(const std::function<bool()>& done) { return corv::testing::runLoopUntil(loop_, done, kGuard); }

  LogRecorder log_;
  runloop::ManualRunLoop loop_;
  FakeHostClock clock_;
  std::shared_ptr<PluginManager> manager_;
  std::uint16_t port_ = 0;
};

inline const GUID kPluginGUID = GUID::FromString("5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10");
inline const GUID kSessionGUID = GUID::FromString("c0ffee00-1234-4abc-8def-00112233aabb");

// Stands in for the registry: a registration gets the fixed session, is entered into the
// registered list on the main loop and then into the connections map on the server thread.
class RegisteringServerTest : public PluginServerTest {
 protected:
  void SetUp() override {
    PluginServerTest::SetUp();
    BeforeListening();
    impl().SetRegistrationHandler([this](const std::shared_ptr<RegistrationMessage>& message,
                                         const ConnectionHandle& connection) {
      const GUID session = kSessionGUID;
      // The job holds the connection object, as a registration may: an ended connection
      // can still exist when the job runs.
      impl().HandOver(HandOverJob::Registration, [this, message, connection, session, held = connection.lock()] {
        impl().RegisteredPlugins().Append(std::make_shared<RegisteredPlugin>(
            impl(), impl().HostClock(), message->PluginGUID(), session, message->PID(), "/opt/sketcher/bin/sketcher"));
        impl().PostToServer([this, session, connection] { impl().AddConnection(session, connection); });
      });
    });
    StartListening();
  }

  // What a test sets up before the server starts.
  virtual void BeforeListening() {}

  std::string Register() const {
    return R"({"message_type":"register","plugin_guid":")" + kPluginGUID.ToString() + R"(","PID":4242})";
  }
  // Registers a client and waits until its session is in the connections map.
  void RegisterClient(BeastPluginClient& client) {
    ASSERT_TRUE(client.Connect(port_));
    client.Send(Register());
    ASSERT_TRUE(PumpUntil([&] { return impl().RegisteredPlugins().size() == 1; }));
    ASSERT_TRUE(log_.WaitFor("Connection entered for session " + kSessionGUID.ToString()));
  }
};

}  // namespace plugin_test
