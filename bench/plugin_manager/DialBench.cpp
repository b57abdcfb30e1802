// Costs of the dial and thumbwheel paths in the plug-in host: one input of the dial's state
// machine, the acceleration filter of a thumbwheel turn, the task lookup of a gesture, and
// a dial report's way from the facade to the plug-in's client over loopback (p50, p99).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/ThumbwheelFilter.h"
#include "CrossPlatform/plugin_manager/src/VantorStateMachine.h"
#include "CrossPlatform/plugin_manager/tests/FreeLoopbackPort.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

constexpr const char* kPluginGUID = "4b6d8f0a-2c4e-4a6b-8d0f-2e4a6c8e0b1d";
constexpr const char* kGlobalGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";

class IgnoringActions : public VantorStateMachine::StateMachineActions {
 public:
  void OnTouch(bool) override { ++calls; }
  void OnTap() override { ++calls; }
  void OnRotateStartStop(bool, int, int) override { ++calls; }
  void OnRotate(int, int) override { ++calls; }
  void OnPressTurnStartStop(bool, int, int) override { ++calls; }
  void OnPressTurn(int, int) override { ++calls; }
  void OnPress() override { ++calls; }
  long calls = 0;
};

// A running rotation's continuing report, the common case.
void BM_StateMachineInput(benchmark::State& state) {
  runloop::ManualRunLoop loop;
  IgnoringActions actions;
  VantorStateMachine machine(&actions, loop);
  machine.TouchStart();
  machine.RotateStart(1, 0, 0);
  machine.RotateProgress(10, 1, 0);
  for (auto _ : state) machine.RotateProgress(2, 1, 0);
  benchmark::DoNotOptimize(actions.calls);
}
BENCHMARK(BM_StateMachineInput);

void BM_ThumbwheelFilter(benchmark::State& state) {
  ThumbwheelFilter filter;
  int dx = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter.Filter(dx, true, 8, 10, 100, 60));
    dx = dx % 7 + 1;
  }
}
BENCHMARK(BM_ThumbwheelFilter);

// Two packages (the global one and a plug-in's) in developer mode, removed at the end.
struct DialPackages {
  DialPackages() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-dial-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    write(kGlobalGUID, "Global", "/opt/corvane/global",
          R"({"tools": [], "tasks": [{"name": "volume", "mac_id": 200, "ratchet_enabled": false}]})");
    write(kPluginGUID, "Sketcher", "/opt/sketcher/bin/sketcher",
          R"({"tools": [{"name": "Brush", "tool_options": [{"name": "Size", "ratchet_enabled": false}]}],
              "tasks": [{"name": "changetoolvalue", "mac_id": 1, "ratchet_enabled": false}]})");
    std::filesystem::create_directories(root + "/SDK");
  }
  ~DialPackages() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void write(const std::string& guid, const std::string& name, const std::string& path, const std::string& tools) {
    const std::string manifest = root + "/Plugins/" + guid + "/Manifest/";
    std::filesystem::create_directories(manifest);
    std::ofstream(manifest + "info.json") << R"({"GUID": ")" << guid << R"(", "info": {"name": ")" << name
                                          << R"(", "api_version": "2.0", "mac_bundle": ")" << path
                                          << R"(", "mac_paths": [{"path": ")" << path << R"("}]}})";
    std::ofstream(manifest + "defaults_6b350.json") << "{}";
    std::ofstream(manifest + "tools_6b350.json") << tools;
  }
  std::string root;
};

class BenchHandler : public PluginManager::EventHandler {
 public:
  void PluginRegistered(const std::string&, std::uint32_t, const GUID&, bool& enable) override { enable = true; }
  void PluginUnregistered(const std::string&, std::uint32_t, const GUID&) override {}
  void PluginConnectionLost(const std::string&, std::uint32_t, const GUID&) override {}
  void DivertKey(std::int32_t, bool) override {}
  void SetRatchetMode(bool) override {}
  std::string TaskIdForEventAndApplication(std::uint32_t, std::uint32_t, VantorEvent, const std::string&) override {
    return "changetoolvalue";
  }
  void ExecuteTask(std::uint32_t, std::uint32_t, std::uint32_t, VantorEvent, VantorGestureState, std::int32_t,
                   std::int32_t, bool) override {}
  void ExecuteTask(const GUID&, const std::string&) override {}
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(std::uint32_t, std::uint32_t, const std::string&,
                                                         const std::string&) override {
    return {};
  }
  void SetPluginFlags(const GUID&, std::vector<std::string>&) override {}
  void GenericPluginResponse(GUID, GUID, std::string, std::string, std::string) override {}
};

// The tool-value task of a registered plug-in (range 0) or, with no plug-in in front, the
// global package's task (range 1).
void BM_TaskForEvent(benchmark::State& state) {
  DialPackages packages;
  BenchHandler handler;
  runloop::ManualRunLoop loop;  // the host's main loop (not turned: no gesture ends here)
  PluginManager manager{host_clock::MonotonicMilliseconds, loop};
  auto& impl = manager.impl();
  manager.Initialize(packages.root + "/Plugins", &handler, packages.root + "/SDK");
  manager.EnableDeveloperMode(true);
  impl.RegisteredPlugins().Append(std::make_shared<RegisteredPlugin>(
      impl, impl.HostClock(), GUID::FromString(kPluginGUID), GUID::FromRandom(), 100, "/opt/sketcher/bin/sketcher"));
  const bool global = state.range(0) == 1;
  manager.ApplicationDidGoToForeground(global ? "/opt/other/bin/other" : "/opt/sketcher/bin/sketcher", global ? 7 : 100);
  state.SetLabel(global ? "global task" : "registered plug-in");
  for (auto _ : state) benchmark::DoNotOptimize(impl.TaskForEvent(PluginManager::EventHandler::VantorEvent::Rotate));
}
BENCHMARK(BM_TaskForEvent)->Arg(0)->Arg(1);

// A continuing turn report handed to the facade until the plug-in's client has read its
// "vantor_turn_event".
void BM_DialReportToPluginFrame(benchmark::State& state) {
  namespace websocket = boost::beast::websocket;
  DialPackages packages;
  BenchHandler handler;
  runloop::ManualRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  auto manager = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, loop);
  auto& impl = manager->impl();
  const std::uint16_t port = plugin_test::FreeLoopbackPort();
  impl.SetPort(port);
  manager->Initialize(packages.root + "/Plugins", &handler, packages.root + "/SDK");
  manager->EnableDeveloperMode(true);  // the bench's packages are not signed
  manager->StartServer();

  boost::asio::io_context io;
  websocket::stream<boost::beast::tcp_stream> client(io);
  boost::beast::error_code error;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    boost::beast::get_lowest_layer(client).connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
    if (!error) break;
    boost::beast::get_lowest_layer(client).socket().close(error);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  client.handshake("127.0.0.1", "/");
  client.write(boost::asio::buffer(std::string(R"({"message_type":"register","plugin_guid":")") + kPluginGUID +
                                   R"(","PID":)" + std::to_string(::getpid()) + "}"));
  while (impl.RegisteredPlugins().empty())
    if (loop.runOnce() == 0) std::this_thread::yield();
  const auto plugin = impl.RegisteredPlugins().entries().front();
  manager->ApplicationDidGoToForeground(plugin->ExecutablePath(), plugin->PID());
  plugin->SetCurrentToolId("Brush");
  // Drain what registration and activation sent; then start a rotation.
  const auto readUntil = [&](const std::string& type) {
    for (;;) {
      boost::beast::flat_buffer buffer;
      client.read(buffer);
      if (boost::beast::buffers_to_string(buffer.data()).find(type) != std::string::npos) return;
    }
  };
  using Report = PluginManager::VantorEventData;
  manager->Feature4600Event(0x6B350, 1, Report{.touch = 1});
  manager->Feature4600Event(0x6B350, 1, Report{.rotation = 1, .slot = 1});
  manager->Feature4600Event(0x6B350, 1, Report{.rotation = 2, .slot = 10});
  readUntil("vantor_turn_event");

  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    manager->Feature4600Event(0x6B350, 1, Report{.rotation = 2, .slot = 2});
    readUntil("vantor_turn_event");
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  client.close(websocket::close_code::normal, error);
  manager->StopServer();
  impl.ServerEnded().Wait(std::chrono::seconds(20));
  loop.runUntilIdle();
  runloop::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_DialReportToPluginFrame)->UseRealTime();

}  // namespace
