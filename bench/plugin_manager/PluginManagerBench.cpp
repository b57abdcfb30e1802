// Costs of the plug-in host: parsing the frames plug-ins send, writing a dial turn, and a
// message's way from SendMessageToPlugin to a plug-in's client over loopback.

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "CrossPlatform/plugin_manager/tests/FreeLoopbackPort.h"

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
  const VantorTurnMessage message(0x6B350, 0x0A1B2C3D, "changetoolvalue", "brush", "size", -3, 1);
  for (auto _ : state) benchmark::DoNotOptimize(message.ToJSON());
}
BENCHMARK(BM_VantorTurnToJSON);

// From the call to the client's receipt of the frame; p50 and p99 as counters.
void BM_SendToPluginLoopback(benchmark::State& state) {
  namespace websocket = boost::beast::websocket;
  const GUID session = GUID::FromString("c0ffee00-1234-4abc-8def-00112233aabb");
  PluginManager manager;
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

  const std::string text = VantorTurnMessage(0x6B350, 1, "changetoolvalue", "brush", "size", 1, 0).ToJSON();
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

}  // namespace
