#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/BroadcastDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "CrossPlatform/travex/lib/orsolo/src/SendingTimes.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"
#include "Platform/net/UdpDatagrams.h"

namespace corvane::orsolo {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<net::Datagrams> UdpDatagramsOn(runloop::RunLoop& ioLoop) {
  return std::make_shared<net::UdpDatagrams>(ioLoop);
}

namespace {

// The clock, once the clock, the adapters and the datagrams' maker are checked: before any
// manager is made.
HostContext::WallClock Required(HostContext::WallClock now, const std::shared_ptr<net::Adapters>& adapters,
                                const HostContext::DatagramsMaker& datagrams) {
  if (!now) throw std::invalid_argument("a peer layer's host needs a clock");
  if (!adapters) throw std::invalid_argument("a peer layer's host needs its adapters");
  if (!datagrams) throw std::invalid_argument("a peer layer's host needs the datagrams its discovery travels on");
  return now;
}

std::shared_ptr<net::Datagrams> Made(std::shared_ptr<net::Datagrams> datagrams) {
  if (!datagrams) throw std::invalid_argument("a peer layer's host was made no datagrams to travel on");
  return datagrams;
}

void SleepInSlices(std::chrono::milliseconds duration, const std::function<bool()>& interrupted) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  while (!interrupted() && std::chrono::steady_clock::now() < deadline) {
    auto left = deadline - std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
  }
}

class ConnectionAdapterObserver final : public net::Adapters::Observer {
 public:
  explicit ConnectionAdapterObserver(ConnectionMgr& connections) : connections_(connections) {}
  void HandleAdapterAdded(const net::AdapterAddresses& adapter) override { connections_.HandleAdapterAdded(adapter); }
  void HandleAdapterDeleted(const net::AdapterAddresses& adapter) override {
    connections_.HandleAdapterDeleted(adapter);
  }
  void HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter) override {
    connections_.HandleAdapterChanged(oldAdapter, newAdapter);
  }

 private:
  ConnectionMgr& connections_;
};

}  // namespace

HostContext::HostContext(WallClock now, std::shared_ptr<net::Adapters> adapters, const DatagramsMaker& datagrams)
    : now_(Required(std::move(now), adapters, datagrams)),
      ioQueue_("orsolo-io"),
      globalInfo_(std::make_unique<GlobalInfo>()),
      deviceMgr_(std::make_unique<DeviceMgr>(*this)),
      connectionMgr_(std::make_unique<ConnectionMgr>(*this)),
      transactionMgr_(std::make_unique<TransactionMgr>(ioLoop_, now_)),
      beaconSendingTimes_(std::make_unique<SendingTimes>(*this, "beacon")),
      pingSendingTimes_(std::make_unique<SendingTimes>(*this, "ping")),
      adapters_(std::move(adapters)),
      adapterObserver_(std::make_shared<ConnectionAdapterObserver>(*connectionMgr_)),
      datagrams_(Made(datagrams(ioLoop_))),
      broadcastDiscovery_(std::make_unique<BroadcastDiscovery>(*this)),
      nodeStoreDiscovery_(std::make_unique<NodeStoreDiscovery>(*this)),
      discoveries_(std::make_unique<DiscoveryTable>(broadcastDiscovery_.get(), nodeStoreDiscovery_.get())),
      discoveryMgr_(std::make_unique<DiscoveryMgr>(*this)),
      sleeper_(&SleepInSlices) {
  Packets::StaticInit();
  adapters_->AddObserver(adapterObserver_);
}

HostContext::~HostContext() {
  adapters_->RemoveObserver(adapterObserver_);
  // Discovery first: its jobs reach every other manager.
  discoveryMgr_->StopJobs();
  discoveryMgr_.reset();
  broadcastDiscovery_->Stop();
  broadcastDiscovery_->StopJobs();
  nodeStoreDiscovery_->Stop();
  nodeStoreDiscovery_->StopJobs();
  connectionMgr_->ShutdownConnections();
  // The sockets' own end events would come on the I/O thread, which stops now: every
  // tunnel still alive runs its disconnect path here, and its worker ends, so that none
  // reaches this host once it is gone. One already going on its own worker is waited for
  // until it has let go of its hold.
  {
    std::unique_lock lock(tunnelsMutex_);
    bool said = false;
    while (tunnelHolds_ > 0) {
      if (tunnels_.empty()) {
        if (!std::exchange(said, true)) ORSOLO_LOG(kDebug, "Tunnel workers still to stop: %zu.\n", tunnelHolds_);
        tunnelsChanged_.wait(lock);
        continue;
      }
      std::vector<std::weak_ptr<Tunnel>> tunnels;
      tunnels.swap(tunnels_);
      lock.unlock();
      for (const auto& weak : tunnels) {
        if (auto tunnel = weak.lock()) {
          tunnel->Close();
          tunnel->StopJobs();
        }
      }
      lock.lock();
    }
  }
  // Every record deleted now or before (one may be kept by its user) ends its jobs.
  deviceMgr_->DeleteDevices();
  deviceMgr_->StopRetiredJobs();
  transactionMgr_->DeleteTransactions();
  // A socket event already on its way when its stream was deleted finishes before the
  // managers go (none when the thread never started).
  if (ioQueue_.started()) ioQueue_.sync([] {});
}

void HostContext::KeepStateIn(const std::filesystem::path& folder) {
  beaconSendingTimes_->KeepIn(folder / SendingTimes::kBeaconFileName);
  pingSendingTimes_->KeepIn(folder / SendingTimes::kPingFileName);
  connectionMgr_->GetHelloMemory().KeepIn(folder / HelloReplayMemory::kFileName);
  connectionMgr_->GetMemberAddresses().KeepIn(folder / MemberAddressEntry::kFileName);
  connectionMgr_->GetLastMetAddresses().KeepIn(folder / LastMetAddressEntry::kFileName);
}

void HostContext::Sleep(std::chrono::milliseconds duration, const std::function<bool()>& interrupted) {
  Sleeper sleeper;
  {
    std::lock_guard lock(sleeperMutex_);
    sleeper = sleeper_;
  }
  sleeper(duration, interrupted);
}

void HostContext::SetSleeper(Sleeper sleeper) {
  std::lock_guard lock(sleeperMutex_);
  sleeper_ = sleeper ? std::move(sleeper) : Sleeper(&SleepInSlices);
}

void HostContext::AddTunnel(const std::shared_ptr<Tunnel>& tunnel) {
  std::lock_guard lock(tunnelsMutex_);
  std::erase_if(tunnels_, [](const auto& weak) { return weak.expired(); });
  tunnels_.push_back(tunnel);
  tunnelsChanged_.notify_all();
}

HostContext::TunnelHold::TunnelHold(HostContext& host) : host_(&host) {
  std::lock_guard lock(host.tunnelsMutex_);
  ++host.tunnelHolds_;
}

void HostContext::TunnelHold::Release() {
  HostContext* host = host_.exchange(nullptr);
  if (!host) return;
  // Told under the lock: once the count is 0 the waiting host may be gone.
  std::lock_guard lock(host->tunnelsMutex_);
  --host->tunnelHolds_;
  host->tunnelsChanged_.notify_all();
}

}  // namespace corvane::orsolo
