// Costs of the plug-in host: parsing the frames plug-ins send, writing a dial turn, a
// message's way from SendMessageToPlugin to a plug-in's client over loopback, a whole
// registration, a manifest value at a selector path, a foreground switch among eight
// plug-ins, and the kernel's answer who owns a connecting socket.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"
#include "CrossPlatform/plugin_manager/tests/FreeLoopbackPort.h"
#include "Platform/ipc/KernelTcpPeerLookup.h"
#include "Platform/runloop/ManualRunLoop.h"

#include <arpa/inet.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

const char* const kRegister =
    R"({"message_type":"register","application_version":"25.1","plugin_guid":"5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10","PID":4242})";

std::string toolUpdateWithOptions(int count) {
  std::string text = R"({"message_type":"tool_update","session_id":"c0ffee00-1234-4abc-8def-00112233aabb",)"
                     R"("tool_id":"brush","play_task":"","tool_options":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += R"({"name":"option)" + std::to_string(i) + R"(","value":)" + (i % 2 ? "12.5" : R"("soft")") + "}";
  }
  return text + "]}";
}

void BM_PluginMessageParse(benchmark::State& state) {
  const std::string text = state.range(0) == 0 ? std::string(kRegister) : toolUpdateWithOptions(20);
  state.SetLabel(state.range(0) == 0 ? "register" : "tool_update with 20 options");
  for (auto _ : state) {
    std::unique_ptr<JSONMessage> message(PluginMessage::ParsePluginMessage(text));
    benchmark::DoNotOptimize(message.get());
  }
}
BENCHMARK(BM_PluginMessageParse)->Arg(0)->Arg(1);

void BM_VantorTurnToJSON(benchmark::State& state) {
  const VantorTurnMessage message(0x6B350, 0x0A1B2C3D, "changetoolvalue", "brush", "size", -3, 1,
                                  host_clock::MonotonicMilliseconds());
  for (auto _ : state) benchmark::DoNotOptimize(message.ToJSON());
}
BENCHMARK(BM_VantorTurnToJSON);

// From the call to the client's receipt of the frame; p50 and p99 as counters.
void BM_SendToPluginLoopback(benchmark::State& state) {
  namespace websocket = boost::beast::websocket;
  const GUID session = GUID::FromString("c0ffee00-1234-4abc-8def-00112233aabb");
  runloop::ManualRunLoop loop;  // the host's main loop (no dial here)
  PluginManager manager{host_clock::MonotonicMilliseconds, loop};
  auto& impl = manager.impl();
  const std::uint16_t port = plugin_test::FreeLoopbackPort();
  impl.SetPort(port);
  std::promise<void> registered;
  impl.SetRegistrationHandler([&](const std::shared_ptr<RegistrationMessage>&, const ConnectionHandle& connection) {
    impl.AddConnection(session, connection);
    registered.set_value();
  });
  manager.StartServer();

  boost::asio::io_context io;
  websocket::stream<boost::beast::tcp_stream> client(io);
  for (int attempt = 0;; ++attempt) {
    boost::beast::error_code error;
    boost::beast::get_lowest_layer(client).socket().close(error);
    boost::beast::get_lowest_layer(client).connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
    if (!error) break;
    if (attempt == 2000) {
      state.SkipWithError("server did not listen");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  boost::beast::get_lowest_layer(client).socket().set_option(boost::asio::ip::tcp::no_delay(true));
  client.handshake("127.0.0.1", "/");
  client.write(boost::asio::buffer(std::string(kRegister)));
  registered.get_future().wait();

  const std::string text = VantorTurnMessage(0x6B350, 1, "changetoolvalue", "brush", "size", 1, 0,
                                             host_clock::MonotonicMilliseconds())
                               .ToJSON();
  std::vector<double> micros;
  boost::beast::flat_buffer buffer;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    manager.SendMessageToPlugin(session, text);
    client.read(buffer);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    buffer.consume(buffer.size());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  boost::beast::error_code ignored;
  client.close(websocket::close_code::normal, ignored);
  manager.StopServer();
  impl.ServerEnded().Wait(std::chrono::seconds(20));
}
BENCHMARK(BM_SendToPluginLoopback)->UseRealTime();

constexpr const char* kBenchGUID = "2f4e6a8c-1b3d-4f5a-8c7e-9d0b1a2c3e4f";

// A package folder of its own (one version 2 package serving /opt/sketcher/bin/sketcher),
// removed at the end.
struct BenchPackages {
  BenchPackages() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    const std::string manifest = root + "/Plugins/" + kBenchGUID + "/Manifest/";
    std::filesystem::create_directories(manifest);
    std::filesystem::create_directories(root + "/SDK");
    std::ofstream(manifest + "info.json") << R"({"GUID": ")" << kBenchGUID
                                          << R"(", "info": {"name": "Sketcher", "api_version": "2.0",
      "mac_bundle": "/opt/sketcher/bin/sketcher", "mac_paths": [{"path": "/opt/sketcher/bin/sketcher"}]}})";
    std::ofstream(manifest + "defaults_6b350.json") << "{}";
    std::ofstream out(manifest + "tools_6b350.json");
    out << R"({"tools": [{"name": "Brush", "tool_options": [{"name": "Size"}]}], "tasks": [)";
    for (int id = 1; id <= 40; ++id) out << (id > 1 ? "," : "") << R"({"name": "t)" << id << R"(", "mac_id": )" << id << R"(, "delay": 300})";
    out << "]}";
  }
  ~BenchPackages() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

// From the connection to the "register_ack": origin check, user test, package, pending
// record, the job on the main loop and the answer; p50 and p99 as counters.
void BM_RegistrationRoundTrip(benchmark::State& state) {
  namespace websocket = boost::beast::websocket;
  BenchPackages packages;
  runloop::ManualRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  auto manager = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, loop);
  auto& impl = manager->impl();
  const std::uint16_t port = plugin_test::FreeLoopbackPort();
  impl.SetPort(port);
  manager->Initialize(packages.root + "/Plugins", nullptr, packages.root + "/SDK");
  manager->EnableDeveloperMode(true);  // the bench's package is not signed
  manager->StartServer();
  const std::string frame = std::string(R"({"message_type":"register","plugin_guid":")") + kBenchGUID +
                            R"(","PID":)" + std::to_string(::getpid()) + "}";

  std::vector<double> micros;
  for (auto _ : state) {
    boost::asio::io_context io;
    websocket::stream<boost::beast::tcp_stream> client(io);
    const auto start = std::chrono::steady_clock::now();
    boost::beast::error_code error;
    for (int attempt = 0; attempt < 2000; ++attempt) {
      boost::beast::get_lowest_layer(client).connect(
          boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
      if (!error) break;
      boost::beast::get_lowest_layer(client).socket().close(error);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.handshake("127.0.0.1", "/");
    client.write(boost::asio::buffer(frame));
    while (impl.RegisteredPlugins().empty()) {
      if (loop.runOnce() == 0) std::this_thread::yield();
    }
    boost::beast::flat_buffer buffer;
    client.read(buffer);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    client.close(websocket::close_code::normal, error);
    while (!impl.RegisteredPlugins().empty()) {
      if (loop.runOnce() == 0) std::this_thread::yield();
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  manager->StopServer();
  impl.ServerEnded().Wait(std::chrono::seconds(20));
  loop.runUntilIdle();
  runloop::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_RegistrationRoundTrip)->UseRealTime();

void BM_ManifestIntValueSelector(benchmark::State& state) {
  BenchPackages packages;
  runloop::ManualRunLoop loop;  // the host's main loop (no dial here)
  PluginManager manager{host_clock::MonotonicMilliseconds, loop};
  manager.Initialize(packages.root + "/Plugins", nullptr, packages.root + "/SDK");
  const GUID guid = GUID::FromString(kBenchGUID);
  const std::vector<std::string> path = {"tasks", "[mac_id=" + std::to_string(state.range(0)) + "] delay"};
  for (auto _ : state) {
    bool found = false;
    benchmark::DoNotOptimize(manager.ManifestIntValue("tools.json", 0x6B350, guid, path, found));
  }
  state.SetLabel("task " + std::to_string(state.range(0)) + " of 40");
}
BENCHMARK(BM_ManifestIntValueSelector)->Arg(1)->Arg(40);

void BM_ForegroundSwitch(benchmark::State& state) {
  runloop::ManualRunLoop loop;  // the host's main loop (no dial here)
  PluginManager manager{host_clock::MonotonicMilliseconds, loop};
  auto& impl = manager.impl();
  for (int i = 0; i < 8; ++i)
    impl.RegisteredPlugins().Append(std::make_shared<RegisteredPlugin>(
        impl, impl.HostClock(), GUID::FromRandom(), GUID::FromRandom(), 100 + i,
        "/opt/app" + std::to_string(i) + "/bin/app"));
  std::uint32_t process = 0;
  for (auto _ : state) {
    const int front = static_cast<int>(process % 8);
    manager.ApplicationDidGoToForeground("/opt/app" + std::to_string(front) + "/bin/app", 100 + front);
    ++process;
  }
  state.SetLabel("8 registered plug-ins");
}
BENCHMARK(BM_ForegroundSwitch);

void BM_PeerLookup(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int server = ::accept(listener, nullptr, nullptr);
  sockaddr_in local{}, remote{};
  length = sizeof local;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&local), &length);
  length = sizeof remote;
  ::getpeername(server, reinterpret_cast<sockaddr*>(&remote), &length);
  ipc::TcpConnection ours;
  std::memcpy(ours.localAddress.data(), &local.sin_addr, 4);
  std::memcpy(ours.remoteAddress.data(), &remote.sin_addr, 4);
  ours.localPort = ntohs(local.sin_port);
  ours.remotePort = ntohs(remote.sin_port);
  ipc::KernelTcpPeerLookup lookup;
  const bool byProcTable = state.range(0) == 1;
  state.SetLabel(byProcTable ? "/proc/net/tcp" : "sock_diag, else /proc/net/tcp");
  for (auto _ : state) {
    benchmark::DoNotOptimize(byProcTable ? lookup.SocketOwnerByProcTable(ours.Reversed()) : lookup.PeerUid(ours));
  }
  for (int fd : {server, client, listener}) ::close(fd);
}
BENCHMARK(BM_PeerLookup)->Arg(0)->Arg(1);

}  // namespace
