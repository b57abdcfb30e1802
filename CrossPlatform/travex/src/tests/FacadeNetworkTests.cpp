// The facade and this computer's network: an ended connection tells each mouse that knows
// the host, with the host's index in its own configuration; adapters coming, changing and
// going (from the watcher's thread) become jobs, and a network that comes back makes every
// mouse send its configuration; a fresh peer for a mouse that disconnects from all hosts;
// and the system's adapters in a network namespace of the test's own reaching a facade
// the container made, whose peer layer comes up with the first mouse.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/travex/src/TravexStartSettings.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"
#include "Platform/net/SystemAdapters.h"
#include "Platform/runloop/SerialQueue.h"
#include "testing/netns/ThreadNamespace.h"

namespace corvane::travex {
namespace {

using testing::FakeMouse;
using testing::PeerComputer;

class HostEvents : public Subscriber<ITravex::Events> {
 public:
  void OnHostDisconnected(const DeviceInfo& device, const std::string& hostId, std::uint32_t index) override {
    char model[16];
    std::snprintf(model, sizeof model, "0x%05x", device.deviceId);
    disconnected.push_back(std::string(model) + " " + hostId + " on " + std::to_string(index));
  }
  std::vector<std::string> disconnected;
};

class FacadeNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    a.mouse.configuration = testing::ThreeHosts();
    second.info = DeviceInfo(0xB0343, 0x0A0B0C0D, "Second Mouse", "MPM 20.01");
    second.configuration = testing::ThreeHosts();
    // The same computer on the second mouse's channel 2.
    std::swap(second.configuration.hostsinfos[1].host_id, second.configuration.hostsinfos[2].host_id);
    a.In([&] {
      travex =
          std::make_shared<Travex>(a.environment->clock, a.environment->systemInfo, a.environment->mainLoop, a.context);
      travex->Start();
      travex->DeviceConnect(&a.mouse);
      ASSERT_TRUE(second.Subscribe(travex));
      ASSERT_TRUE(events.Subscribe(travex));
    });
  }
  void TearDown() override {
    a.In([&] {
      second.Unsubscribe(travex);
      if (travex) travex->UnloadMouseMonitor();
      travex.reset();
    });
  }

  // As the adapter watcher's thread tells its observers.
  void SetAdaptersFromAnotherThread(std::vector<net::AdapterAddresses> adapters) {
    std::thread([&] { a.host.adapters->Set(std::move(adapters)); }).join();
    main.RunPending();
  }
  static net::AdapterAddresses Adapter(const char* name, const char* address, const char* broadcast) {
    return {name, {net::SocketAddress::FromText(address, 0)}, {net::SocketAddress::FromText(broadcast, 0)}};
  }

  testing::TraceRecorder trace;
  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 0};
  FakeMouse second;
  HostEvents events;
  std::shared_ptr<Travex> travex;
};

TEST_F(FacadeNetwork, AnEndedConnectionTellsEachMouseThatKnowsTheHostWithItsOwnIndex) {
  std::thread([&] { travex->HandleConnectionTerminated("bravo", net::SocketAddress()); }).join();
  EXPECT_TRUE(events.disconnected.empty()) << "the work waits for the main thread";
  main.RunPending();
  EXPECT_EQ(events.disconnected, (std::vector<std::string>{"0xb0340 bravo on 1", "0xb0343 bravo on 2"}));
  EXPECT_EQ(trace.count("[Travex] executing job: reposting HandleConnectionTerminated() on main thread"), 1);

  events.disconnected.clear();
  std::thread([&] { travex->HandleConnectionTerminated("zulu", net::SocketAddress()); }).join();
  main.RunPending();
  EXPECT_TRUE(events.disconnected.empty()) << "a host no mouse knows";

  // A job whose facade went before it ran.
  std::thread([&] { travex->HandleConnectionTerminated("bravo", net::SocketAddress()); }).join();
  a.In([&] {
    second.Unsubscribe(travex);
    travex.reset();
  });
  main.RunPending();
  EXPECT_TRUE(events.disconnected.empty());
  EXPECT_EQ(trace.count("[Travex] Attempting to execute job reposting HandleConnectionTerminated() on main thread on "
                        "main thread but target object is gone!",
                        kTraceError),
            1);
}

TEST_F(FacadeNetwork, ANetworkThatComesBackMakesEveryMouseSendItsConfiguration) {
  const char* kSend = "[Travex] TravexDevicePeer::SendConfigurationToAllHosts";
  const net::AdapterAddresses lo = a.host.adapters->GetAdapters().at(0);
  SetAdaptersFromAnotherThread({lo, Adapter("eth1", "10.231.5.1", "10.231.5.255")});
  EXPECT_EQ(trace.count("[Travex] -- adapter name: eth1 / IP v4: 10.231.5.1, IP v4 broadcast: 10.231.5.255"), 1);
  EXPECT_EQ(trace.count("[Travex] Travex::HandleNetworkChange(connected)"), 1);
  EXPECT_EQ(trace.count("-- network was"), 0) << "reachable before already";

  SetAdaptersFromAnotherThread({lo, Adapter("eth1", "10.231.6.1", "10.231.6.255")});
  EXPECT_EQ(trace.count("[Travex] -- old addresses: IP v4: 10.231.5.1, IP v4 broadcast: 10.231.5.255"), 1);
  EXPECT_EQ(trace.count("[Travex] -- new addresses: IP v4: 10.231.6.1, IP v4 broadcast: 10.231.6.255"), 1);

  trace.clear();
  SetAdaptersFromAnotherThread({});
  EXPECT_EQ(trace.count("[Travex] executing job: Travex::HandleAdapterDeleted"), 2);
  EXPECT_EQ(trace.count("[Travex] -- network was connected"), 1);
  EXPECT_EQ(trace.count("[Travex] ==> We ARE NOT connected to (a) network(s)"), 2);
  EXPECT_EQ(trace.count(kSend), 0) << "a lost network is only remembered";

  trace.clear();
  SetAdaptersFromAnotherThread({lo});
  EXPECT_EQ(trace.count("[Travex] -- network is now reachable. Trying to reconnect disconnected hosts."), 1);
  EXPECT_EQ(trace.count(kSend), 2) << "each mouse's configuration to its hosts";

  trace.clear();
  SetAdaptersFromAnotherThread({Adapter("lo6", "0.0.0.0", "0.0.0.0")});
  EXPECT_EQ(trace.count("[Travex] ==> We ARE NOT connected to (a) network(s)"), 2)
      << "an adapter with no IPv4 address of its own counts as none";
}

TEST_F(FacadeNetwork, DisconnectingFromAllHostsGivesTheMouseAFreshPeer) {
  trace.clear();
  a.In([&] { travex->DisconnectFromAllHosts(&a.mouse); });
  EXPECT_EQ(trace.count("[Travex] TravexDevicePeer::~TravexDevicePeer()"), 1) << "the old peer went";
  EXPECT_EQ(trace.count("[Travex] Adding device Test Mouse to internal list."), 1);
  ASSERT_NE(travex->Peer(a.mouse.info), nullptr);
  EXPECT_EQ(travex->GetDevice(a.mouse.info), &a.mouse);

  FakeMouse newcomer;
  newcomer.info = DeviceInfo(0xB0344, 0x01020304, "Newcomer", "");
  trace.clear();
  a.In([&] { travex->DisconnectFromAllHosts(&newcomer); });
  EXPECT_EQ(trace.count("[Travex] Unsubscribing device Newcomer, which we don't have in our list anyway."), 1);
  EXPECT_EQ(travex->GetDevice(newcomer.info), &newcomer);
  a.In([&] { travex->RemoveDevicePeer(&newcomer); });
}

TEST(FacadeSystemAdapters, TheContainersFacadeHearsTheKernelsAdapterChanges) {
  std::string whyNot;
  const bool ran = corv::testing::RunInNewNetworkNamespace(
      [&] {
        testing::TraceRecorder trace;
        testing::MainLoop main;
        runloop::SerialQueue queue("adapters");
        std::shared_ptr<net::SystemAdapters> adapters;
        queue.sync([&] { adapters = std::make_shared<net::SystemAdapters>(queue.loop(), nullptr); });
        auto layer = std::make_unique<orsolo::HostContext>(orsolo::SystemSeconds, adapters, orsolo::UdpDatagramsOn);
        const auto folder = PeerComputer::MakeFolder();
        defaults::UserDefaults userDefaults("com.corvane.tarsel", folder);
        auto environment = std::make_shared<TravexHostEnvironment>(
            SystemMilliseconds, std::make_shared<testing::ScriptedSystemInfo>(), main.Loop());
        environment->hostId = "0a0b0c0d_desk-n";
        environment->layer = layer.get();
        environment->userDefaults = &userDefaults;
        // Only the low 16 bits of the stored port count.
        ASSERT_TRUE(userDefaults.set(TravexStartSettings::kConnectionPortKey, std::int64_t{70000}));
        ::corvane::IoC::Context context;
        std::shared_ptr<ITravex> facade;
        {
          ::corvane::IoC::ContextScope scope(context);
          ::corvane::IoC::Register<std::shared_ptr<TravexHostEnvironment>>([environment] { return environment; },
                                                                          ::corvane::IoC::SingleInstance);
          IoC::EnsurePlatformRegistered();
          facade = ::corvane::IoC::Resolve<std::shared_ptr<ITravex>>();
          EXPECT_EQ(::corvane::IoC::Resolve<std::shared_ptr<ITravex>>(), facade) << "one facade per context";
        }
        auto travex = std::dynamic_pointer_cast<Travex>(facade);
        ASSERT_TRUE(travex);
        // No mouse yet: the layer is not up, and no thread of it runs.
        EXPECT_FALSE(travex->IsStarted());
        EXPECT_FALSE(layer->GetDiscoveryMgr().IsStarted()) << "no listening socket before a mouse";
        EXPECT_FALSE(layer->IoStarted()) << "no I/O thread before a mouse";
        EXPECT_EQ(trace.count("[Travex] ==> We ARE NOT connected to (a) network(s)"), 0);
        // The first mouse with the feature brings it up.
        FakeMouse mouse;
        {
          ::corvane::IoC::ContextScope scope(context);
          ASSERT_TRUE(travex->AddDevicePeer(&mouse));
        }
        EXPECT_TRUE(travex->IsStarted());
        layer->GetDiscoveryMgr().Flush();
        EXPECT_EQ(layer->GetDiscoveryMgr().GetListenAddress().GetPort(), 4464) << "the layer the facade started";
        EXPECT_TRUE(layer->IoStarted());
        EXPECT_EQ(facade->HostId(), "0a0b0c0d_desk-n");
        EXPECT_EQ(trace.count("[Travex] ==> We ARE NOT connected to (a) network(s)"), 1) << "lo is down";

        corv::testing::SetLoopbackUp(true);
        EXPECT_TRUE(main.RunUntil(
            [&] { return trace.count("[Travex] -- network is now reachable. Trying to reconnect disconnected hosts.") == 1; }));
        EXPECT_EQ(trace.count("[Travex] -- adapter name: lo / IP v4: 127.0.0.1, IP v4 broadcast: 0.0.0.0"), 1);
        corv::testing::SetLoopbackUp(false);
        EXPECT_TRUE(main.RunUntil([&] { return trace.count("[Travex] -- network was connected") == 1; }));

        travex->UnloadMouseMonitor();
        travex.reset();
        facade.reset();
        {
          ::corvane::IoC::ContextScope scope(context);
          layer->GetGlobalInfo().SetEventHandler(nullptr);
          ::corvane::IoC::Close();
        }
        layer->GetDiscoveryMgr().Flush();
        layer.reset();
        queue.sync([&] { adapters.reset(); });
        std::filesystem::remove_all(folder);
      },
      whyNot);
  if (!ran) GTEST_SKIP() << whyNot;
}

}  // namespace
}  // namespace corvane::travex
