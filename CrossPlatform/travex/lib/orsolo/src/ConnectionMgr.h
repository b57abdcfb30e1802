#pragma once
// Every tunnel of this host: those it is connecting (pending, by GetKey), those peers
// opened to it that are not promoted yet (accepted), and the established ones, one per
// peer host. A 5-second alarm, running while it holds any tunnel, abandons handshakes
// older than 25 s and accepted tunnels that sent no ClientHello within 5 s, sends a
// heartbeat after 10 s of send silence and closes a tunnel silent for 20 s.
//
// Accepted tunnels are bounded: at most kMaxPendingPerSource from one address, and at most
// kMaxAcceptedConnections in all; when all places are taken, a newcomer takes the place of
// the oldest tunnel that has not said hello, from the address that holds the most, so idle
// connections from elsewhere cannot keep the host's peers from reconnecting. A tunnel from
// a member's address (MemberAddresses) is never the one given up, and one whose ClientHello
// opened with a device's keys only for a member's newcomer; the bytes of a hello's header
// alone, which anybody can send, spare nothing.
//
// A ClientHello carrying a key seen before (HelloReplayMemory, which remembers the keys of
// hellos for hours, and across restarts where the host keeps its state) is a copy and
// refused before it costs anything; so is a ServerHello, before its tunnel is promoted.
//
// A host has one tunnel: a second one promoted while the first is live (the hosts
// connected to each other at once, or somebody claims the host's id) fails with "already
// exists" and is closed by its tunnel; the first carries on. Once the first has ended, the
// host's next tunnel is promoted as any.
//
// Lines about tunnels that strangers open (refused, given up, reaped, timed out, failed)
// are written once per address and minute, with the number held back.
//
// Handlers are told, and the kept addresses written, outside the lock; the manager calls
// no device under its lock.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/HandshakeBudget.h"
#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"
#include "CrossPlatform/travex/lib/orsolo/src/LastMetAddresses.h"
#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"
#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "Platform/net/AdapterAddresses.h"
#include "Platform/net/Exception.h"
#include "Platform/net/Timer.h"

namespace corvane::orsolo {

class HostContext;

class ConnectionMgr {
 public:
  static constexpr int64_t kTimerPeriod = 5;
  static constexpr int64_t kPendingConnectionTimeout = 25;
  static constexpr int64_t kHeartbeatInterval = 10;
  static constexpr size_t kMaxAcceptedConnections = 32;
  static constexpr size_t kMaxPendingPerSource = 4;
  static constexpr int64_t kClientHelloTimeout = 5;

  class EventHandler {
   public:
    virtual ~EventHandler() = default;
    virtual void HandleConnectionError(const Tunnel::Ref& /*tunnel*/, const net::Exception& /*exception*/) {}
    // A tunnel this host opened is through its hellos, or one to the host it asked for is
    // live already: what the peer is to answer may be sent on it. Nothing from the peer has
    // proved a new one yet (it is established once something has).
    virtual void HandleConnectionOpened(const Tunnel::Ref& /*tunnel*/) {}
    virtual void HandleConnectionEstablished(const Tunnel::Ref& /*tunnel*/, bool /*initiated*/) {}
    virtual void HandleConnectionTerminated(const std::string& /*hostId*/, const net::SocketAddress& /*address*/) {}
  };
  using EventHandlerRef = std::shared_ptr<EventHandler>;

  explicit ConnectionMgr(HostContext& context);
  ~ConnectionMgr();

  // "%s (%s:%u), %s": host id, peer address and port, local address.
  static std::string GetKey(const std::string& hostId, const Tunnel::Addresses& addresses);

  void InitiateConnection(const std::string& hostId, const Tunnel::Addresses& addresses, net::KeySetRef keySet);
  // False when the tunnel's address has kMaxPendingPerSource accepted tunnels waiting, or
  // every place is taken by tunnels that said hello already.
  bool AddPendingConnection(const Tunnel::Ref& tunnel);
  // The connecting side's tunnel, through its hellos, stays pending (and is closed when it
  // is not promoted within kPendingConnectionTimeout); the handlers are told it opened.
  void OpenPendingConnection(const Tunnel::Ref& tunnel);
  // Raises "Pending connection to %s not found." and "Connection to %s already exists.\n".
  void PromotePendingConnection(const Tunnel::Ref& tunnel, bool initiated);
  void ReportConnectionError(const Tunnel::Ref& tunnel, const net::Exception& exception);
  void ReapDeadConnection(const Tunnel::Ref& tunnel);
  // Ends the tunnel to `hostId` unless a device other than (id, serialNumber) uses it.
  bool ShutdownConnection(const std::string& hostId, uint32_t id, uint32_t serialNumber);
  // Shuts every tunnel down and forgets it, telling no handler; returns them.
  std::vector<Tunnel::Ref> ShutdownConnections();
  bool CheckConnection(const std::string& hostId) const;
  Tunnel::Ref GetConnection(const std::string& hostId) const;

  // What handshakes each address may still cost (taken by the accepting side's ClientHello).
  HandshakeBudget& GetHandshakeBudget() { return handshakeBudget_; }
  // The keys of the hellos seen lately (checked by the accepting side before its budget, and
  // by the connecting side before it promotes).
  HelloReplayMemory& GetHelloMemory() { return helloMemory_; }
  // Where the host's peers were met: where promoted tunnels came from.
  MemberAddresses& GetMemberAddresses() { return members_; }
  // Where each peer host was last met: where its last promoted tunnel came from.
  LastMetAddresses& GetLastMetAddresses() { return lastMet_; }
  // The limit on lines about tunnels that strangers open, by their address.
  LogRateLimit& GetStrangerLog() { return strangerLog_; }

  void RegisterEventHandler(const EventHandlerRef& handler);
  void UnregisterEventHandler(const EventHandlerRef& handler);

  void HandleAdapterAdded(const net::AdapterAddresses& adapter);
  void HandleAdapterDeleted(const net::AdapterAddresses& adapter);
  void HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter);

  // The periodic sweep.
  void Alarm();
  bool IsAlarmRunning() const { return timer_.IsRunning(); }

  struct Counts {
    size_t pending = 0;
    size_t accepted = 0;
    size_t connected = 0;
    // Of the accepted, those whose ClientHello opened with a device's keys.
    size_t greeted = 0;
    // Accepted tunnels given up for a newcomer, and newcomers refused, since the start.
    size_t evicted = 0;
    size_t refused = 0;
  };
  Counts GetCounts() const;

 private:
  using Lock = std::unique_lock<std::mutex>;
  // A tunnel leaving a table: shut down, and told terminated when it was established.
  struct Closing {
    Tunnel::Ref tunnel;
    bool terminated = false;
  };

  std::vector<EventHandlerRef> GetEventHandlers() const;
  void StartTimerLocked();
  void StopTimerIfEmptyLocked();
  bool EmptyLocked() const;
  // The accepted tunnel to give up for a newcomer (from a member's address when
  // `forMember`), given how many each address holds; end() when none may go.
  std::list<Tunnel::Ref>::iterator FindEvictionVictimLocked(const std::map<std::string, size_t>& bySource,
                                                            bool forMember);
  void ReapStaleConnections(const net::AdapterAddresses& adapter);
  void Close(const std::vector<Closing>& closing);
  void NotifyTerminated(const Tunnel::Ref& tunnel);

  HostContext& context_;
  mutable std::mutex mutex_;
  std::map<std::string, Tunnel::Ref> pendingConnections_;
  std::list<Tunnel::Ref> acceptedConnections_;
  std::map<std::string, Tunnel::Ref> connections_;
  std::vector<EventHandlerRef> eventHandlers_;
  HandshakeBudget handshakeBudget_;
  HelloReplayMemory helloMemory_;
  MemberAddresses members_;
  LastMetAddresses lastMet_;
  size_t evicted_ = 0;
  size_t refused_ = 0;
  // Refused connections are reported once per address and minute.
  LogRateLimit refusalLog_{context_, 60};
  LogRateLimit strangerLog_{context_, 60};
  net::Timer timer_;
};

}  // namespace corvane::orsolo
