// Costs of the driver host, each beside a floor measured in the same run:
// - a device report to its uinput event: a mouse report through the mouse's driver and the
//   host's event sink to the virtual pointer's frame in a pipe, beside writing the same
//   frame to the pipe directly;
// - a call's round trip: a version call on a device's socket served by the host and its
//   reply back, beside a packet echoed over a socketpair by the same loop;
// - records per second: mouse-plus-touch reports of the touch mouse through its driver to
//   the agent's connection as record messages.
// The counters p50_us and p99_us (and floor_ and _ratio) are the latency percentiles.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "CorvBrivelDriver/host/DriverSocket.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/UinputEventSink.h"
#include "CorvBrivelDriver/host/testing/SeqpacketClient.h"
#include "Platform/input/UinputWriter.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"
#include "bench/support/LatencyPercentiles.h"

namespace {

using namespace corvdrv;
using Clock = std::chrono::steady_clock;

// The virtual pointer's frames, into a pipe as uinput would take them.
class PipeSink final : public input::EventSink {
 public:
  explicit PipeSink(int fd) : writer_(fd) {}
  bool available() const override { return true; }
  void writeFrame(input::VirtualDevice, std::span<const input::InputEvent> events) override {
    writer_.writeFrame(events);
  }

 private:
  input::UinputWriter writer_;
};

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) read = fds[0], write = fds[1];
  }
  ~Pipe() { ::close(read), ::close(write); }
  size_t drain() const {
    input_event events[64];
    size_t n = 0;
    for (ssize_t got; (got = ::read(read, events, sizeof events)) > 0;) n += static_cast<size_t>(got) / sizeof(input_event);
    return n;
  }
};

void BM_ReportToUinputEvent(benchmark::State& state) {
  testing::PortsFixture fx;
  Pipe pipe;
  PipeSink sink(pipe.write);
  driverhost::UinputEventSink events(sink);
  CorvaneQBBTHIDDriver_LegacyMouseB driver({fx.loop, events, fx.passOn, fx.output, fx.log});
  driver.Start(0xB010);
  input::UinputWriter direct(pipe.write);
  const std::array<input::InputEvent, 2> frame = {input::InputEvent{EV_REL, REL_X, 3}, input::InputEvent{EV_REL, REL_Y, -2}};
  std::vector<double> ours, floor;
  for (auto _ : state) {
    const auto report = sim::legacy::mouseReport(0, 3, -2, 0);
    auto t0 = Clock::now();
    driver.handleReport(0, report);
    auto t1 = Clock::now();
    direct.writeFrame(frame);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(pipe.drain());
    ours.push_back(corv::bench::micros(t1 - t0));
    floor.push_back(corv::bench::micros(t2 - t1));
  }
  corv::bench::reportAgainstFloor(state, ours, floor);
}
BENCHMARK(BM_ReportToUinputEvent)->Iterations(20000);

// A host socket for one driver in a folder of the run's own, and the agent's end of it.
struct ServedDriver {
  explicit ServedDriver(CorvaneQBBTHIDDriver__Common& driver) : seat(0), peers(seat, {}) {
    folder = (std::filesystem::temp_directory_path() / "corv-driverhost-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return;
    socket = driverhost::DriverSocket::listen(loop, folder + "/bench.sock", driver, peers, log, nullptr);
    client = driverhost::testing::connectSeqpacket(folder + "/bench.sock");
    loop.runUntilIdle();
  }
  ~ServedDriver() {
    ::close(client);
    socket.reset();
    std::filesystem::remove_all(folder);
  }
  void send(const driverhost::Message& message) const {
    const auto packet = driverhost::encode(message);
    ::send(client, packet->data(), packet->size(), 0);
  }
  // Runs the loop until a message is there, and takes it.
  bool receive(runloop::ManualRunLoop& on) const {
    uint8_t buffer[driverhost::kMaxMessageSize];
    for (;;) {
      if (::recv(client, buffer, sizeof buffer, MSG_DONTWAIT) > 0) return true;
      on.runOnce();
    }
  }

  runloop::ManualRunLoop loop;
  driverhost::FixedSeatOwner seat;
  driverhost::PeerPolicy peers;
  driverhost::HostLog log;
  std::string folder;
  std::unique_ptr<driverhost::DriverSocket> socket;
  int client = -1;
};

void BM_CallRoundTrip(benchmark::State& state) {
  testing::PortsFixture fx;
  CorvaneQBBTHIDDriver_LegacyMouseB driver(fx.ports());
  driver.Start(0xB010);
  ServedDriver served(driver);
  // The floor: a packet echoed by the same loop over a socketpair.
  int pair[2];
  ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair);
  auto echo = served.loop.addFd(pair[1], runloop::kReadable, [&](unsigned) {
    uint8_t buffer[64];
    const ssize_t n = ::recv(pair[1], buffer, sizeof buffer, 0);
    if (n > 0) ::send(pair[1], buffer, static_cast<size_t>(n), 0);
  });
  const auto call = driverhost::encode(driverhost::Call{1, 0, {}, {}});
  std::vector<double> ours, floor;
  uint32_t sequence = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    served.send(driverhost::Call{++sequence, 0, {}, {}});
    served.receive(served.loop);
    auto t1 = Clock::now();
    ::send(pair[0], call->data(), call->size(), 0);
    uint8_t buffer[64];
    while (::recv(pair[0], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) served.loop.runOnce();
    auto t2 = Clock::now();
    ours.push_back(corv::bench::micros(t1 - t0));
    floor.push_back(corv::bench::micros(t2 - t1));
  }
  echo->cancel();
  ::close(pair[0]), ::close(pair[1]);
  corv::bench::reportAgainstFloor(state, ours, floor);
}
BENCHMARK(BM_CallRoundTrip)->Iterations(5000);

void BM_RecordsPerSecond(benchmark::State& state) {
  testing::PortsFixture fx;
  CorvaneQBBTHIDDriver_LegacyTouchMouseB driver(fx.ports());
  driver.Start(0xB00D);
  ServedDriver served(driver);
  served.send(driverhost::Call{1, 1, {1}, {}});
  served.receive(served.loop);
  served.send(driverhost::Call{2, 31, {}, {}});
  served.receive(served.loop);
  std::array<uint8_t, 21> report{};
  report[0] = 2;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    corvdrv::pack12(report.data() + 2, 1, 1);
    driver.handleReport(0, report);
    served.receive(served.loop);
    fx.events.clear();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (seconds > 0) state.counters["records_per_s"] = static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_RecordsPerSecond)->Iterations(20000);

}  // namespace
