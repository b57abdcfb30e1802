// A receiver telling its mouse's link down and up again as fast as the host reads, for
// 10 s, while the agent's main loop turns as in the agent: the process's anonymous memory
// before, at its highest during the flood and after it (once the device is set up again,
// freed memory given back), the link changes a second, the time from the flood's end until
// the mouse is listed, connected and set up again, and whether it was.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "SetupCounter.h"
#include "SimulatedAgent.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"
#include "Simulator/WirelessStatusFeature.h"
#include "bench/agent/ProcessFigures.h"

namespace {

using bench_devices::SimulatedAgent;
using Clock = std::chrono::steady_clock;

constexpr auto kFlood = std::chrono::seconds(10);
constexpr std::size_t kBurst = 100;  // what the report socket holds

using bench_devices::countSetups;
using bench_devices::gSetups;

// Counts the receiver's reports as the library reads them.
struct ReceiverReads : vurov::Subscriber<vurov::IIHardwareDevice::Read> {
  std::atomic<std::size_t> count{0};
  void onRead(std::vector<vurov::Byte>, std::uint32_t, std::uint32_t) override { ++count; }
};

long anonymousKB() { return agent::testing::anonymousKilobytes(::getpid()); }

bool mouseListedAndSetUp(SimulatedAgent& agent, int setupsBefore) {
  const auto& objects = agent.manager->deviceObjects();
  return agent.manager->connectionChangesWaiting() == 0 && objects.size() == 1 && objects.front()->isConnected() &&
         gSetups > setupsBefore;
}

void LinkFloodForTenSeconds(benchmark::State& state) {
  for (auto _ : state) {
    SimulatedAgent agent;
    countSetups(agent);
    auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
    sim::SimulatedReceiver::PairedDevice mouse;
    mouse.productId = 0x4082;
    mouse.name = "Bench Mouse";
    mouse.device = std::make_shared<sim::VextorDevice>();
    mouse.device->addFeature(
        sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
    mouse.device->addFeature(sim::wirelessStatusFeature());
    receiver->pair(0, mouse);
    auto link = sim::SimulatedReceiverLink::attach(agent.backend, sim::receiverInfo("sim:receiver", 0xC52B),
                                                   agent.simLoop, receiver);
    if (!link || !agent.runMainUntil([&] { return mouseListedAndSetUp(agent, 0); })) {
      state.SkipWithError("the mouse was not set up");
      return;
    }
    std::shared_ptr<vurov::TavrinBus> bus;
    for (const auto& device : agent.facade->devices())
      if (auto found = std::dynamic_pointer_cast<vurov::TavrinBus>(device)) bus = found;
    if (!bus) {
      state.SkipWithError("no receiver bus");
      return;
    }
    auto reads = std::make_shared<ReceiverReads>();
    reads->subscribe(bus->hardware_device(), vurov::weak_executor(vurov::immediate(), std::weak_ptr<void>(reads)));
    std::vector<sim::Bytes> burst;
    for (std::size_t i = 0; i < kBurst; ++i) {
      receiver->setLinkUp(0, i % 2 == 1);  // down, up, ...: up last
      burst.push_back(receiver->connectionNotification(0));
    }
    agent.mainLoop.runUntilIdle();
    ::malloc_trim(0);
    const long before = anonymousKB();
    long highest = before;

    // The flood, on a thread of its own; the main loop turns meanwhile, as in the agent.
    std::atomic<bool> flooding{true};
    std::atomic<std::size_t> sent{0};
    std::thread flooder([&] {
      const auto end = Clock::now() + kFlood;
      while (Clock::now() < end) {
        const std::size_t target = sent + kBurst;
        link->send(burst);
        sent = target;
        while (reads->count < target && Clock::now() < end + std::chrono::seconds(5)) std::this_thread::yield();
      }
      flooding = false;
    });
    const auto started = Clock::now();
    while (flooding) {
      if (agent.mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      highest = std::max(highest, anonymousKB());
    }
    flooder.join();
    const auto floodEnded = Clock::now();
    reads->unsubscribe(bus->hardware_device());
    const int setupsAtEnd = gSetups;
    const bool listed = agent.runMainUntil([&] { return mouseListedAndSetUp(agent, setupsAtEnd); });
    const auto settled = Clock::now();
    agent.mainLoop.runUntilIdle();
    ::malloc_trim(0);
    const long after = anonymousKB();
    auto library = std::dynamic_pointer_cast<vurov::Device>(
        agent.manager->deviceObjects().empty() ? nullptr : agent.manager->deviceObjects().front()->internalDevicePtr());

    state.SetIterationTime(std::chrono::duration<double>(floodEnded - started).count());
    state.counters["link_changes_per_s"] =
        double(sent.load()) / std::chrono::duration<double>(floodEnded - started).count();
    state.counters["anon_before_kb"] = double(before);
    state.counters["anon_highest_kb"] = double(highest);
    state.counters["anon_after_kb"] = double(after);
    state.counters["anon_kept_kb"] = double(after - before);
    state.counters["listed_after"] = listed ? 1 : 0;
    state.counters["connected_after"] = library && library->connected() ? 1 : 0;
    state.counters["to_listed_ms"] = std::chrono::duration<double, std::milli>(settled - floodEnded).count();
    bus.reset();
    library.reset();
    link.reset();
  }
}
BENCHMARK(LinkFloodForTenSeconds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
