#pragma once
// The layer's single instances of one host: its settings, device registry, connection
// manager, open transactions, the I/O thread its sockets and alarms run on (started by the
// first socket or alarm: a host whose layer is never brought up has none), and its clock
// (seconds since 1970) and the adapters whose loss ends the tunnels bound to them, and the
// newest sending times of other hosts' beacons and pings (SendingTimes: every discovery
// method of the host checks them, so an announcement taken by one is no new one to
// another). The agent has one; tests run several side by side, one per loopback address.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/Discovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/OnDemandLoop.h"
#include "Platform/net/Adapters.h"
#include "Platform/net/Datagrams.h"
#include "Platform/runloop/SerialQueue.h"

namespace corvane::orsolo {

class GlobalInfo;
class DeviceMgr;
class ConnectionMgr;
class TransactionMgr;
class Tunnel;
class DiscoveryMgr;
class SendingTimes;
class BroadcastDiscovery;
class NodeStoreDiscovery;

// Seconds since 1970-01-01 UTC by the system clock: the clock a program hands its host.
int64_t SystemSeconds();

// UDP sockets on the host's I/O thread (`ioLoop`): the datagrams a program hands its host.
std::shared_ptr<net::Datagrams> UdpDatagramsOn(runloop::RunLoop& ioLoop);

class HostContext {
 public:
  using WallClock = std::function<int64_t()>;
  // Waits `duration`, or less once `interrupted` holds (checked now and then).
  using Sleeper = std::function<void(std::chrono::milliseconds duration, const std::function<bool()>& interrupted)>;
  // Makes the datagrams the host's discovery travels on, handed the host's I/O loop (on
  // which UDP sockets are read: UdpDatagramsOn).
  using DatagramsMaker = std::function<std::shared_ptr<net::Datagrams>(runloop::RunLoop& ioLoop)>;

  // `now` (seconds since 1970, never empty), `adapters` (never null) and `datagrams` (never
  // empty, and making a transport) are the host's; std::invalid_argument otherwise.
  HostContext(WallClock now, std::shared_ptr<net::Adapters> adapters, const DatagramsMaker& datagrams);
  // Closes every tunnel and stops its worker and the devices' workers, then the I/O thread.
  ~HostContext();
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  GlobalInfo& GetGlobalInfo() { return *globalInfo_; }
  DeviceMgr& GetDeviceMgr() { return *deviceMgr_; }
  ConnectionMgr& GetConnectionMgr() { return *connectionMgr_; }
  TransactionMgr& GetTransactionMgr() { return *transactionMgr_; }
  SendingTimes& GetBeaconSendingTimes() { return *beaconSendingTimes_; }
  SendingTimes& GetPingSendingTimes() { return *pingSendingTimes_; }
  // From now on what the host must not forget at a restart (the newest sending times of
  // beacons and pings, the keys of the hellos seen, where its peers were met) is kept in
  // files in `folder`, and what they hold already is taken in.
  void KeepStateIn(const std::filesystem::path& folder);
  runloop::RunLoop& GetIoLoop() { return ioLoop_; }
  // Whether the I/O thread has started.
  bool IoStarted() const { return ioQueue_.started(); }
  net::Adapters& GetAdapters() { return *adapters_; }
  net::Datagrams& GetDatagrams() { return *datagrams_; }
  DiscoveryMgr& GetDiscoveryMgr() { return *discoveryMgr_; }
  DiscoveryTable& GetDiscoveries() { return *discoveries_; }
  BroadcastDiscovery& GetBroadcastDiscovery() { return *broadcastDiscovery_; }
  NodeStoreDiscovery& GetNodeStoreDiscovery() { return *nodeStoreDiscovery_; }

  void Sleep(std::chrono::milliseconds duration, const std::function<bool()>& interrupted);
  // Tests put a sleeper that does not wait.
  void SetSleeper(Sleeper sleeper);
  int64_t Now() const { return now_(); }

  // Every tunnel made for this host, so that none outlives it at work.
  void AddTunnel(const std::shared_ptr<Tunnel>& tunnel);

  // A tunnel's hold on its host while the tunnel's worker may run: taken as the tunnel is
  // made, let go once its jobs are stopped or, at the latest, as the tunnel is gone, which
  // may be on its own worker (the thread then ends on its own, handed over to be joined).
  // The host's end waits until every hold is let go: no worker of its tunnels is still
  // going when the host is gone, nor still ending as the process exits.
  class TunnelHold {
   public:
    explicit TunnelHold(HostContext& host);
    ~TunnelHold() { Release(); }
    TunnelHold(const TunnelHold&) = delete;
    TunnelHold& operator=(const TunnelHold&) = delete;
    // Lets go; later calls do nothing.
    void Release();

   private:
    std::atomic<HostContext*> host_;
  };

 private:
  WallClock now_;
  // Declared first so that it goes last: the managers' timers and sockets live on it.
  runloop::SerialQueue ioQueue_;
  OnDemandLoop ioLoop_{ioQueue_};
  std::unique_ptr<GlobalInfo> globalInfo_;
  std::unique_ptr<DeviceMgr> deviceMgr_;
  std::unique_ptr<ConnectionMgr> connectionMgr_;
  std::unique_ptr<TransactionMgr> transactionMgr_;
  std::unique_ptr<SendingTimes> beaconSendingTimes_;
  std::unique_ptr<SendingTimes> pingSendingTimes_;
  std::shared_ptr<net::Adapters> adapters_;
  // Hands adapter changes to the connection manager.
  std::shared_ptr<net::Adapters::Observer> adapterObserver_;
  std::shared_ptr<net::Datagrams> datagrams_;
  std::unique_ptr<BroadcastDiscovery> broadcastDiscovery_;
  std::unique_ptr<NodeStoreDiscovery> nodeStoreDiscovery_;
  std::unique_ptr<DiscoveryTable> discoveries_;
  std::unique_ptr<DiscoveryMgr> discoveryMgr_;
  std::mutex sleeperMutex_;
  Sleeper sleeper_;
  std::mutex tunnelsMutex_;
  std::vector<std::weak_ptr<Tunnel>> tunnels_;
  // The holds not let go, and a change of them or of the tunnels (tunnelsMutex_).
  size_t tunnelHolds_ = 0;
  std::condition_variable tunnelsChanged_;
};

}  // namespace corvane::orsolo
