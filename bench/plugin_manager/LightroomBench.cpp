// Costs of the Lightroom plug-in inside the agent:
//   BM_LightroomLineRoundTrip  a dial turn handed to the plug-in until its line has arrived
//                              at a Python Lightroom side on loopback (p50, p99)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "CrossPlatform/plugin_manager/src/LightroomPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"

namespace {

// Retries at once: the bench measures lines, not the connection schedule.
class ImmediateTimer : public LightroomPlugin::RetryTimer {
 public:
  explicit ImmediateTimer(boost::asio::io_context& io) : io_(io) {}
  void arm(std::chrono::milliseconds, std::function<void()> fired) override { boost::asio::post(io_, std::move(fired)); }
  void cancel() override {}

 private:
  boost::asio::io_context& io_;
};

void BM_LightroomLineRoundTrip(benchmark::State& state) {
  plugin_log::setObserver([](const plugin_log::Line&) {});
  // The Lightroom side binds both ports as the system chooses them and tells them.
  plugin_test::ClientProcess lightroom({"/usr/bin/python3", CORV_LIGHTROOM_SIDE, "0", "0"});
  unsigned send = 0, receive = 0;
  if (!lightroom.WaitForCount("listening", 1) ||
      !(std::istringstream(lightroom.After("ports ").empty() ? "" : lightroom.After("ports ").front()) >> send >> receive)) {
    state.SkipWithError("the Lightroom side did not start");
    return;
  }
  LightroomPlugin::Options options;
  options.sendPort = static_cast<std::uint16_t>(send);
  options.receivePort = static_cast<std::uint16_t>(receive);
  options.makeTimer = [](boost::asio::io_context& io) { return std::make_unique<ImmediateTimer>(io); };
  LightroomPlugin plugin(host_clock::MonotonicMilliseconds, std::move(options));
  plugin.Enable(true);
  plugin.Activate(true, static_cast<std::uint32_t>(lightroom.Pid()));
  if (!lightroom.WaitForCount("accepted rx", 1)) {
    state.SkipWithError("no connection");
    return;
  }
  while (!plugin.connected()) plugin.WaitForIoThread();

  std::vector<double> micros;
  std::size_t sent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    plugin.TurnEvent(0x6B350, 1, "changetoolvalue", 2, 1, "Exposure", "Value");
    ++sent;
    if (!lightroom.WaitForLines("line ", sent)) {
      state.SkipWithError("a line did not arrive");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  lightroom.Send("quit");
}
BENCHMARK(BM_LightroomLineRoundTrip)->Iterations(2000);

}  // namespace
