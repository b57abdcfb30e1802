// The device peer's discovery and recovery jobs: at most one of them per peer, each kept
// to its own peer, and the discovery job's count of remote hosts, its abort without a
// record, an end without a begin and its cancel. The peer layer's events are posted to the
// main loop, which these tests pump only where they say so. A recovery that ends without
// its host runs again after its back-off, on the main loop's fake clock.

#include <gtest/gtest.h>

#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/RecoverHostsJob.h"
#include "CrossPlatform/travex/src/RecoveryRetry.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"

namespace corvane::travex {
namespace {

using testing::MakeHost;
using testing::PeerComputer;
using testing::TraceRecorder;

class StopCounter : public Subscriber<ITravexDevicePeerEvents> {
 public:
  void OnAutoDiscoveryStopped(const DeviceInfo&, int completed, int total) override {
    stops.push_back({completed, total});
  }
  std::vector<std::pair<int, int>> stops;
};

class DevicePeerDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    // This computer on channel 1; host-b, paired on channel 0, is not connected.
    a.RefreshOwnEntry();
    a.mouse.configuration.hostsinfos[0] = MakeHost(0, "host-b");
    a.discoveryMayEnd = false;
    a.MakePeer();
    a.In([&] { a.peer->DeviceConnect(); });
    ASSERT_TRUE(a.peer->IsStarted());
  }

  std::shared_ptr<AsyncJobManager> Manager() {
    return a.In([] { return CurrentJobManager(); });
  }
  template <typename T>
  std::shared_ptr<T> JobOf(TravexDevicePeer* peer) {
    return Manager()->JobFromType<T>([peer](T* job) { return job->Peer() == peer; });
  }

  // The passes run on the layer's discovery socket, which hears nobody but this computer.
  void StartListeningForPasses() { a.StartListening(); }
  // Lets the running pass end, and waits until its end has reached the peer's job.
  void EndThePass() {
    a.discoveryMayEnd = true;
    ASSERT_TRUE(main.RunUntil([&] { return !a.In([&] { return a.peer->IsRecovering(); }); }));
  }
  static runloop::Duration NextBackoff(runloop::Duration backoff) {
    return std::min<runloop::Duration>(backoff * 2, RecoveryRetry::kMaxBackoff);
  }

  TraceRecorder trace;
  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 1};
};

TEST_F(DevicePeerDiscovery, AtMostOneJobPerPeer) {
  a.In([&] { a.peer->StartRecoveryMode(); });
  auto recovery = JobOf<RecoverHostsJob>(a.peer.get());
  ASSERT_NE(recovery, nullptr);
  a.In([&] { a.peer->StartRecoveryMode(); });
  EXPECT_EQ(trace.count("there is already a recover host Job running. Not creating a duplicate one."), 1);

  a.In([&] { a.peer->StartDiscovery(false); });
  EXPECT_TRUE(recovery->Canceled()) << "discovery cancels recovery";
  auto discovery = JobOf<AutoDiscoveryJob>(a.peer.get());
  ASSERT_NE(discovery, nullptr);
  EXPECT_TRUE(discovery->IsDiscovery());
  a.In([&] {
    a.peer->StartDiscovery(true);
    a.peer->StartRecoveryMode();
    EXPECT_FALSE(a.peer->IsRecovering());
  });
  EXPECT_EQ(trace.count("Automatic discovery already in progress. Letting it continue."), 2);
  EXPECT_EQ(Manager()->JobCount(), 1u);

  a.In([&] { a.peer->StopDiscovery(); });
  EXPECT_TRUE(discovery->Canceled());
  EXPECT_EQ(Manager()->JobCount(), 0u);
  trace.clear();
  a.In([&] { a.peer->StopDiscovery(); });
  EXPECT_EQ(trace.count("Stopping"), 0) << "nothing to stop";
}

// host-b stays away (its answers lost, as to a flood at the discovery socket): each pass
// that ends without it is followed by another once the back-off has passed, each back-off
// twice the one before up to its bound. Once host-b is no longer wanted (unpaired), the
// next retry finds nobody to wait for and the retries end.
TEST_F(DevicePeerDiscovery, ARecoveryThatEndsWithoutItsHostRunsAgainAfterItsBackoff) {
  StartListeningForPasses();
  a.In([&] { a.peer->StartRecoveryMode(); });
  std::vector<runloop::Duration> backoffs;
  for (int pass = 0; pass < 5; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(a.In([&] { return a.peer->IsRecovering(); }));
    EndThePass();
    const runloop::Duration backoff = backoffs.empty() ? RecoveryRetry::kFirstBackoff : NextBackoff(backoffs.back());
    backoffs.push_back(backoff);
    ASSERT_TRUE(a.peer->Retry().IsWaiting());
    main.Advance(backoff - std::chrono::milliseconds(1));
    EXPECT_FALSE(a.In([&] { return a.peer->IsRecovering(); })) << "not before its back-off";
    a.discoveryMayEnd = false;
    main.Advance(std::chrono::milliseconds(1));
    main.RunPending();
  }
  EXPECT_EQ(backoffs,
            (std::vector<runloop::Duration>{std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(20),
                                            std::chrono::seconds(30), std::chrono::seconds(30)}));
  EXPECT_EQ(trace.count("Recovery ended without its hosts. Trying again in 30 s.", kTraceInfo), 2);

  // This pass ends too; meanwhile host-b is unpaired.
  EndThePass();
  a.mouse.configuration.hostsinfos[0] = MakeHost(0, "", 0);
  main.Advance(RecoveryRetry::kMaxBackoff);
  main.RunPending();
  EXPECT_FALSE(a.In([&] { return a.peer->IsRecovering(); }));
  EXPECT_FALSE(a.peer->Retry().IsWaiting());
  EXPECT_EQ(a.peer->Retry().NextBackoff(), RecoveryRetry::kFirstBackoff);
}

// A retry that comes while a discovery runs waits for another back-off; it is the recovery
// that runs after it, not a second job beside the discovery.
TEST_F(DevicePeerDiscovery, ARetryDuringADiscoveryWaitsForIt) {
  StartListeningForPasses();
  a.In([&] { a.peer->StartRecoveryMode(); });
  EndThePass();
  ASSERT_TRUE(a.peer->Retry().IsWaiting());
  a.discoveryMayEnd = false;
  a.In([&] { a.peer->StartDiscovery(true); });
  main.Advance(RecoveryRetry::kFirstBackoff);
  main.RunPending();
  EXPECT_TRUE(a.In([&] { return a.peer->IsDiscovering(); }));
  EXPECT_FALSE(a.In([&] { return a.peer->IsRecovering(); }));
  EXPECT_EQ(Manager()->JobCount(), 1u);
  ASSERT_TRUE(a.peer->Retry().IsWaiting());

  a.discoveryMayEnd = true;
  ASSERT_TRUE(main.RunUntil([&] { return !a.In([&] { return a.peer->IsDiscovering(); }); }));
  a.discoveryMayEnd = false;
  main.Advance(RecoveryRetry::kMaxBackoff);
  main.RunPending();
  EXPECT_TRUE(a.In([&] { return a.peer->IsRecovering(); }));
}

// Stopping discovery, or the peer, leaves no retry waiting.
TEST_F(DevicePeerDiscovery, NoRetryOutlastsAStop) {
  StartListeningForPasses();
  const struct {
    const char* name;
    std::function<void()> stop;
  } stops[] = {
      {"discovery stopped", [&] { a.peer->StopDiscovery(); }},
      {"peer stopped", [&] { a.peer->Stop(); }},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    a.In([&] { a.peer->AttemptStart(); });
    ASSERT_TRUE(a.peer->IsStarted());
    a.discoveryMayEnd = false;
    a.In([&] { a.peer->StartRecoveryMode(); });
    EndThePass();
    ASSERT_TRUE(a.peer->Retry().IsWaiting());
    a.In(stop.stop);
    EXPECT_FALSE(a.peer->Retry().IsWaiting());
    main.Advance(RecoveryRetry::kMaxBackoff);
    main.RunPending();
    EXPECT_FALSE(a.In([&] { return a.peer->IsRecovering(); }));
  }
}

TEST_F(DevicePeerDiscovery, TwoPeersKeepToTheirOwnJobs) {
  testing::FakeMouse other;
  other.info = DeviceInfo(0xB0341, 0x1111, "Other Mouse", "");
  other.configuration = a.mouse.configuration;
  std::unique_ptr<TravexDevicePeer> second;
  a.In([&] {
    second = std::make_unique<TravexDevicePeer>(&other, true, a.environment->clock, a.pairedHostIndices,
                                                a.environment->mainLoop, a.context);
    second->DeviceConnect();
    a.peer->StartDiscovery(false);
    second->StartDiscovery(false);
    EXPECT_TRUE(a.peer->IsDiscovering());
    EXPECT_TRUE(second->IsDiscovering());
    a.peer->StopDiscovery();
    EXPECT_FALSE(a.peer->IsDiscovering());
    EXPECT_TRUE(second->IsDiscovering());
    second.reset();
  });
  EXPECT_EQ(Manager()->JobCount(), 0u) << "a peer's jobs go with it";
}

TEST_F(DevicePeerDiscovery, RemoteHostsAreTheOtherNamedChannels) {
  struct Case {
    const char* name;
    std::string channel2;
    int total;
  };
  const Case cases[] = {
      {"ids on channels 0 and 2", "host-c", 2},
      {"an empty id on channel 2", "", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.Record()->SetPeerHostId(0, "host-b");
    a.Record()->SetPeerHostId(2, test.channel2);
    auto job = a.In([&] { return std::make_shared<AutoDiscoveryJob>(0, a.mouse.info, a.peer.get(), false); });
    EXPECT_EQ(a.In([&] { return job->TotalRemoteHostsCount(); }), test.total);
  }
}

TEST_F(DevicePeerDiscovery, WithoutARecordTheJobAbortsAndCountsNothing) {
  a.In([&] { a.peer->Stop(); });
  ASSERT_EQ(a.Record(), nullptr);
  bool succeeded = true;
  a.In([&] {
    auto job = std::make_shared<AutoDiscoveryJob>(0, a.mouse.info, a.peer.get(), true);
    EXPECT_EQ(job->TotalRemoteHostsCount(), 0);
    Manager()->MonitorJob(job, [&](std::int32_t, bool ok) { succeeded = ok; });
    Manager()->Execute(job);
  });
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(trace.count("[Travex] -- Cannot initiate discovery without a valid Orsolo device!", kTraceError), 1);
  EXPECT_EQ(Manager()->JobCount(), 0u);
}

TEST_F(DevicePeerDiscovery, EndWithoutBeginKeepsTheJobAndCancelStopsItOnce) {
  auto counter = std::make_shared<StopCounter>();
  counter->Subscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(
      std::shared_ptr<TravexDevicePeer>(a.peer.get(), [](TravexDevicePeer*) {})));
  a.In([&] { a.peer->StartDiscovery(false); });
  auto job = JobOf<AutoDiscoveryJob>(a.peer.get());
  ASSERT_NE(job, nullptr);
  a.In([&] {
    job->HandleDeviceEndDiscovery();
    EXPECT_EQ(Manager()->JobFromID(job->JobID()), job) << "still running";
    job->HandleDevicePeerConnected(0, "host-b");
    job->HandleDevicePeerDisconnected(0, "host-b");
    EXPECT_EQ(Manager()->JobFromID(job->JobID()), job) << "connections never end it";
    a.peer->StopDiscovery();
  });
  EXPECT_EQ(trace.count("End discovery received but we haven't seen a Begin discovery event.", kTraceError), 1);
  EXPECT_EQ(counter->stops.size(), 1u);
  EXPECT_TRUE(job->Canceled());
}

class UpdateCounter : public Subscriber<IAutoDiscoveryEvents> {
 public:
  void OnAutoDiscoveryUpdate(const DeviceInfo&, const std::string& hostId, int completed, int total) override {
    updates.push_back(hostId + " " + std::to_string(completed) + "/" + std::to_string(total));
  }
  std::vector<std::string> updates;
};

TEST_F(DevicePeerDiscovery, HostsAreSentTheConfigurationOneAtATimeInIdOrder) {
  auto record = a.Record();
  record->SetPeerHostId(0, "host-b");
  record->SetPeerHostId(2, "host-c");
  auto job = a.In([&] { return std::make_shared<AutoDiscoveryJob>(0, a.mouse.info, a.peer.get(), false); });
  auto counter = std::make_shared<UpdateCounter>();
  counter->Subscribe(std::static_pointer_cast<Producer<IAutoDiscoveryEvents>>(job));
  a.In([&] {
    job->HandleDevicePeerConnected(2, "host-c");
    job->HandleDevicePeerConnected(0, "host-b");
    job->HandleDevicePeerConnected(0, "host-b");
    job->HandleDevicePeerConnected(0, "host-x");  // on no channel when its turn comes
  });
  EXPECT_EQ(trace.count("received DUPLICATE HandleDevicePeerConnected event for host host-b", kTraceError), 1);
  EXPECT_EQ(trace.count("WriteMessage(): MESSAGE_ID_MANUAL_CONNECT_CONFIG"), 1) << "one host at a time";
  EXPECT_EQ(trace.count("-- adding host id host-b to pending hosts to discover"), 1);

  a.In([&] {
    job->OnTravexConfigurationReceivedForHost("host-b", a.mouse.info);  // not asked: counts for nothing
    job->OnTravexConfigurationReceivedForHost("host-c", DeviceInfo(0xB0999, 1, "", ""));
    job->OnTravexConfigurationReceivedForHost("host-c", a.mouse.info);
  });
  EXPECT_EQ(counter->updates, std::vector<std::string>{"host-c 1/2"});
  EXPECT_EQ(trace.count("configuration received does not match device being currently auto discovered.", kTraceError), 1);
  EXPECT_EQ(trace.count("WriteMessage(): MESSAGE_ID_MANUAL_CONNECT_CONFIG"), 2) << "host-b, the smallest pending id, next";
  a.In([&] { job->OnTravexConfigurationReceivedForHost("host-b", a.mouse.info); });
  EXPECT_EQ(counter->updates, (std::vector<std::string>{"host-c 1/2", "host-b 2/2"}));
  EXPECT_EQ(trace.count("WriteMessage(): MESSAGE_ID_MANUAL_CONNECT_CONFIG"), 2) << "host-x is on no channel: dropped";
  EXPECT_EQ(job->HostsCompleted(), 2);
}

}  // namespace
}  // namespace corvane::travex
