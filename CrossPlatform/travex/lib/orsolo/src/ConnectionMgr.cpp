/*
 * Keeps a host's tunnels in three tables, one for those it is opening, one for those peers opened
 * to it and one for those established, and moves each tunnel through them. A tunnel enters through
 * InitiateConnection or AddPendingConnection, reaches the established table through
 * PromotePendingConnection, and leaves when it is reaped, evicted, shut down, timed out or
 * stranded by an adapter change. One mutex guards the tables and the handler list. Methods decide
 * under it, copy what they need, release it, and only then close tunnels or call handlers. The
 * timer drives Alarm, which expires old tunnels and sends heartbeats.
 */
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"

#include <algorithm>
#include <chrono>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/FormatText.h"

namespace corvane::orsolo {

// The timer's callback captures this object. timer_ is the last member declared, so it is built
// after the tables and logs that Alarm uses and destroyed before them.
ConnectionMgr::ConnectionMgr(HostContext& context)
    : context_(context), timer_(context.GetIoLoop(), [this] { Alarm(); }) {}

ConnectionMgr::~ConnectionMgr() { timer_.Stop(); }

// The peer's port is part of the key but the local port is not. Attempts to one host over
// different peer or local addresses therefore get different keys and can be pending side by side.
std::string ConnectionMgr::GetKey(const std::string& hostId, const Tunnel::Addresses& addresses) {
  return net::Format("%s (%s:%u), %s", hostId.c_str(), addresses.first.GetAddressText().c_str(),
                     addresses.first.GetPort(), addresses.second.GetAddressText().c_str());
}

// Returns a copy, so handlers can be called without the lock and may register or unregister from
// inside a callback. The shared pointers keep each handler alive until the caller's loop is done,
// even if it is unregistered meanwhile.
std::vector<ConnectionMgr::EventHandlerRef> ConnectionMgr::GetEventHandlers() const {
  std::lock_guard lock(mutex_);
  return eventHandlers_;
}

void ConnectionMgr::StartTimerLocked() { timer_.Start(std::chrono::seconds(kTimerPeriod)); }

bool ConnectionMgr::EmptyLocked() const {
  return pendingConnections_.empty() && acceptedConnections_.empty() && connections_.empty();
}

// Called after removals, with mutex_ held. One remaining tunnel in any of the three tables keeps
// the timer going.
void ConnectionMgr::StopTimerIfEmptyLocked() {
  if (EmptyLocked()) timer_.Stop();
}

void ConnectionMgr::InitiateConnection(const std::string& hostId, const Tunnel::Addresses& addresses,
                                       net::KeySetRef keySet) {
  Lock lock(mutex_);
  // With a live tunnel to the host no new one is made and keySet goes unused. The handlers still
  // get opened and then established, the order a new tunnel would give them, so a caller waiting
  // for those events proceeds as usual.
  if (auto found = connections_.find(hostId); found != connections_.end()) {
    Tunnel::Ref tunnel = found->second;
    ORSOLO_LOG(kDebug, "A connection to %s already exists.\n", hostId.c_str());
    auto handlers = eventHandlers_;
    lock.unlock();
    for (const auto& handler : handlers) handler->HandleConnectionOpened(tunnel);
    for (const auto& handler : handlers) handler->HandleConnectionEstablished(tunnel, true);
    return;
  }
  std::string key = GetKey(hostId, addresses);
  // This tests the full key, not the host, so only a repeat of the same address pair is dropped.
  // The attempt already under way will report its own outcome.
  if (pendingConnections_.contains(key)) {
    ORSOLO_LOG(kDebug, "A pending connection to %s already exists.\n", key.c_str());
    return;
  }
  ORSOLO_LOG(kDebug, "Initiating connection %s.\n", key.c_str());
  Tunnel::Ref tunnel = Tunnel::CreateClient(context_, hostId, addresses, std::move(keySet));
  // The lock is held from before Connect until the entry exists, so another thread reporting on
  // this tunnel waits and then finds it. If Connect throws, nothing has been entered. The mutex is
  // not recursive, so Connect must not call back into the manager on this thread.
  tunnel->Connect();
  pendingConnections_.emplace(key, tunnel);
  StartTimerLocked();
}

bool ConnectionMgr::AddPendingConnection(const Tunnel::Ref& tunnel) {
  // Declared outside the locked block so that the evicted tunnel can be closed after the lock is
  // released.
  Tunnel::Ref evicted;
  {
    std::lock_guard lock(mutex_);
    const std::string source = tunnel->GetAddresses().first.GetAddressText();
    std::map<std::string, size_t> bySource;
    for (const auto& waiting : acceptedConnections_) ++bySource[waiting->GetAddresses().first.GetAddressText()];
    // The limit per address comes before the overall one: with 4 tunnels waiting from an address
    // its fifth is refused, even when places are free. Eviction is thus no way round it.
    if (bySource[source] >= kMaxPendingPerSource) {
      ++refused_;
      // The refusal is counted whether or not its line is written; heldBack receives the number of
      // lines suppressed for this address.
      if (size_t heldBack = 0; refusalLog_.Allow(source, heldBack)) {
        ORSOLO_LOG(kError, "Refused connection from %s: too many pending connections from it (%zu more refused since).\n",
                   source.c_str(), heldBack);
      }
      return false;
    }
    if (acceptedConnections_.size() >= kMaxAcceptedConnections) {
      auto victim = FindEvictionVictimLocked(bySource, members_.Holds(source));
      if (victim == acceptedConnections_.end()) {
        ++refused_;
        if (size_t heldBack = 0; refusalLog_.Allow(source, heldBack)) {
          ORSOLO_LOG(kError, "Refused connection from %s: too many pending connections (%zu more refused since).\n",
                     source.c_str(), heldBack);
        }
        return false;
      }
      // The reference is copied before the erase, which destroys the list's own and invalidates
      // the iterator.
      evicted = *victim;
      acceptedConnections_.erase(victim);
      ++evicted_;
      ORSOLO_LOG_LIMITED(strangerLog_, source, kDebug,
                         "Shutting down idle pending connection: %s, for one from %s.\n",
                         evicted->GetAddresses().first.ToString().c_str(), source.c_str());
    }
    // Appending keeps the list in order of arrival, which FindEvictionVictimLocked relies on to
    // find the oldest.
    acceptedConnections_.push_back(tunnel);
    StartTimerLocked();
  }
  // The flag is false because the evicted tunnel was never established, so no handler hears of a
  // termination.
  if (evicted) Close({{evicted, false}});
  return true;
}

std::list<Tunnel::Ref>::iterator ConnectionMgr::FindEvictionVictimLocked(const std::map<std::string, size_t>& bySource,
                                                                         bool forMember) {
  // Given up for a newcomer: a stranger's connection that has not said hello, the oldest
  // of the address holding the most. One whose ClientHello opened with a device's keys is
  // given up only for a member's newcomer; a member's own, never.
  auto victim = acceptedConnections_.end();
  size_t most = 0;
  bool victimGreeted = true;
  for (auto entry = acceptedConnections_.begin(); entry != acceptedConnections_.end(); ++entry) {
    const Tunnel& candidate = **entry;
    // A tunnel that has moved past the Accepted state is further into its handshake and is not a
    // candidate.
    if (candidate.GetState() != Tunnel::Accepted) continue;
    const std::string source = candidate.GetAddresses().first.GetAddressText();
    if (members_.Holds(source)) continue;
    const bool greeted = candidate.HasOpenedAHello();
    if (greeted && !forMember) continue;
    // at() cannot miss, because the caller counted every accepted tunnel under the same lock.
    const size_t held = bySource.at(source);
    // A silent one goes before one that greeted; then the most held; then the oldest.
    if (victim == acceptedConnections_.end() || (victimGreeted && !greeted) ||
        (victimGreeted == greeted && held > most)) {
      // Suppose a member's newcomer meets, in order, one silent tunnel from A, three silent from B
      // and four greeted from C. A's is taken first, B's first replaces it since 3 > 1, B's others
      // do not since 3 > 3 fails, and C's lose to a silent victim despite the higher count. The
      // strict comparison is what keeps the oldest of equals.
      victim = entry;
      most = held;
      victimGreeted = greeted;
    }
  }
  return victim;
}

void ConnectionMgr::OpenPendingConnection(const Tunnel::Ref& tunnel) {
  Lock lock(mutex_);
  auto entry = pendingConnections_.find(GetKey(tunnel->GetHostId(), tunnel->GetAddresses()));
  // The key alone is not enough: a later attempt with the same addresses may hold the entry, so
  // the tunnel itself must match.
  if (entry == pendingConnections_.end() || entry->second != tunnel) {
    NET_THROW("Pending connection to %s not found.", tunnel->GetConnectionString().c_str());
  }
  ORSOLO_LOG(kDebug, "Opened pending connection, %s.\n", tunnel->GetConnectionString().c_str());
  auto handlers = eventHandlers_;
  lock.unlock();
  for (const auto& handler : handlers) handler->HandleConnectionOpened(tunnel);
}

// The tunnel leaves its pending table before the check for a live one, so a failed promotion
// leaves it in no table. Its caller then has to end it.
void ConnectionMgr::PromotePendingConnection(const Tunnel::Ref& tunnel, bool initiated) {
  Lock lock(mutex_);
  bool found = false;
  // Tunnels this host opened are found by key and then checked for identity; accepted ones have no
  // key in their table and are searched for by identity.
  if (initiated) {
    auto entry = pendingConnections_.find(GetKey(tunnel->GetHostId(), tunnel->GetAddresses()));
    found = entry != pendingConnections_.end() && entry->second == tunnel;
    if (found) pendingConnections_.erase(entry);
  } else {
    auto entry = std::find(acceptedConnections_.begin(), acceptedConnections_.end(), tunnel);
    found = entry != acceptedConnections_.end();
    if (found) acceptedConnections_.erase(entry);
  }
  if (!found) NET_THROW("Pending connection to %s not found.", tunnel->GetConnectionString().c_str());

  // The live tunnel of a host stays: a second one, whoever opened it, fails here and
  // leaves no collection holding it.
  std::string hostId = tunnel->GetHostId();
  if (connections_.contains(hostId)) {
    StopTimerIfEmptyLocked();
    NET_THROW("Connection to %s already exists.\n", tunnel->GetConnectionString().c_str());
  }
  connections_.emplace(hostId, tunnel);
  ORSOLO_LOG(kDebug, "Promoted pending connection, %s.\n", tunnel->GetConnectionString().c_str());
  StartTimerLocked();
  auto handlers = eventHandlers_;
  lock.unlock();
  // Noting may write the kept files (fsync'd): no caller of the manager waits for that.
  const std::string address = tunnel->GetAddresses().first.GetAddressText();
  // Only promotion records an address here, so merely connecting does not earn a stranger the
  // protection members have from eviction.
  members_.Note(address);
  lastMet_.Note(hostId, address);
  for (const auto& handler : handlers) handler->HandleConnectionEstablished(tunnel, initiated);
}

void ConnectionMgr::ReportConnectionError(const Tunnel::Ref& tunnel, const net::Exception& exception) {
  Lock lock(mutex_);
  std::string hostId = tunnel->GetHostId();
  bool known = pendingConnections_.contains(GetKey(hostId, tunnel->GetAddresses())) || connections_.contains(hostId);
  if (!known) {
    known = std::find(acceptedConnections_.begin(), acceptedConnections_.end(), tunnel) != acceptedConnections_.end();
  }
  // An error from a tunnel that matches nothing in the tables, such as one already shut down and
  // forgotten, is dropped.
  if (!known) return;
  auto handlers = eventHandlers_;
  lock.unlock();
  for (const auto& handler : handlers) handler->HandleConnectionError(tunnel, exception);
}

// Only removes the tunnel from its table; it does not call Shutdown. Each branch compares the
// tunnel itself, so a late report about an old tunnel cannot remove its successor under the same
// key or host.
void ConnectionMgr::ReapDeadConnection(const Tunnel::Ref& tunnel) {
  Lock lock(mutex_);
  std::string hostId = tunnel->GetHostId();
  bool terminated = false;
  // An accepted tunnel goes by identity, also when its peer had said hello already:
  // otherwise it would hold a place among the pending connections until the sweep.
  if (auto entry = std::find(acceptedConnections_.begin(), acceptedConnections_.end(), tunnel);
      entry != acceptedConnections_.end()) {
    acceptedConnections_.erase(entry);
    ORSOLO_LOG_LIMITED(strangerLog_, tunnel->GetAddresses().first.GetAddressText(), kDebug,
                       "Reaped dead pending connection: %s.\n", tunnel->GetAddresses().first.ToString().c_str());
  } else if (std::string key = GetKey(hostId, tunnel->GetAddresses());
             tunnel->IsInitiator() && pendingConnections_.contains(key) && pendingConnections_[key] == tunnel) {
    pendingConnections_.erase(key);
    ORSOLO_LOG(kDebug, "Reaped dead pending connection: %s.\n", key.c_str());
  } else if (auto entry = connections_.find(hostId); entry != connections_.end() && entry->second == tunnel) {
    connections_.erase(entry);
    ORSOLO_LOG(kDebug, "Reaped dead connection: %s.\n", hostId.c_str());
    terminated = true;
  }
  StopTimerIfEmptyLocked();
  auto handlers = eventHandlers_;
  lock.unlock();
  // Only an established tunnel's end is announced. A pending one disappears without an event here.
  if (terminated) {
    for (const auto& handler : handlers) handler->HandleConnectionTerminated(hostId, tunnel->GetAddresses().first);
  }
}

bool ConnectionMgr::ShutdownConnection(const std::string& hostId, uint32_t id, uint32_t serialNumber) {
  // A cheap early exit that spares asking the devices. The answer can be out of date by the time
  // the lock is taken again, hence the second lookup below.
  if (!CheckConnection(hostId)) return false;
  // The devices are asked before the lock is taken: a device may hold its own lock while
  // it calls the manager.
  std::vector<std::shared_ptr<Device>> devices;
  context_.GetDeviceMgr().GetDevices(devices);
  for (const auto& device : devices) {
    // The named device does not count as a user, even while it is still connected to the host. Any
    // other connected device keeps the tunnel.
    bool named = device->GetId() == id && device->GetSerialNumber() == serialNumber;
    if (!named && device->IsConnectedTo(hostId)) return false;
  }
  Tunnel::Ref tunnel;
  {
    std::lock_guard lock(mutex_);
    auto entry = connections_.find(hostId);
    if (entry == connections_.end()) return false;
    tunnel = entry->second;
    connections_.erase(entry);
    ORSOLO_LOG(kDebug, "Shutting down deviceless connection: %s.\n", tunnel->GetAddresses().first.ToString().c_str());
    StopTimerIfEmptyLocked();
  }
  Close({{tunnel, true}});
  return true;
}

std::vector<Tunnel::Ref> ConnectionMgr::ShutdownConnections() {
  std::vector<Tunnel::Ref> tunnels;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, tunnel] : pendingConnections_) {
      ORSOLO_LOG(kDebug, "Shutting down pending connections to: %s.\n", key.c_str());
      tunnels.push_back(tunnel);
    }
    for (const auto& tunnel : acceptedConnections_) {
      ORSOLO_LOG(kDebug, "Shutting down pending connections from: %s.\n",
                 tunnel->GetAddresses().first.ToString().c_str());
      tunnels.push_back(tunnel);
    }
    for (const auto& [hostId, tunnel] : connections_) {
      ORSOLO_LOG(kDebug, "Shutting down connection: %s.\n", hostId.c_str());
      tunnels.push_back(tunnel);
    }
    // The references gathered above keep the tunnels alive once the tables are empty, so they can
    // be closed after the lock is released.
    pendingConnections_.clear();
    acceptedConnections_.clear();
    connections_.clear();
    timer_.Stop();
  }
  std::vector<Closing> closing;
  for (const auto& tunnel : tunnels) closing.push_back({tunnel, false});
  Close(closing);
  return tunnels;
}

bool ConnectionMgr::CheckConnection(const std::string& hostId) const {
  std::lock_guard lock(mutex_);
  return connections_.contains(hostId);
}

// Gives null when the host has no established tunnel; pending ones are not considered. The
// returned reference keeps the tunnel object alive, but it may leave the table at any moment.
Tunnel::Ref ConnectionMgr::GetConnection(const std::string& hostId) const {
  std::lock_guard lock(mutex_);
  auto entry = connections_.find(hostId);
  return entry == connections_.end() ? nullptr : entry->second;
}

// Registering a handler twice leaves one entry, so it is called once per event and a single
// unregistration removes it.
void ConnectionMgr::RegisterEventHandler(const EventHandlerRef& handler) {
  std::lock_guard lock(mutex_);
  if (std::find(eventHandlers_.begin(), eventHandlers_.end(), handler) == eventHandlers_.end()) {
    eventHandlers_.push_back(handler);
  }
}

// A notification that has already copied the list can still reach the handler after this returns.
void ConnectionMgr::UnregisterEventHandler(const EventHandlerRef& handler) {
  std::lock_guard lock(mutex_);
  std::erase(eventHandlers_, handler);
}

void ConnectionMgr::HandleAdapterAdded(const net::AdapterAddresses& adapter) {
  ORSOLO_LOG(kDebug, "Adapter %s, added.\n", adapter.name.c_str());
}

void ConnectionMgr::HandleAdapterDeleted(const net::AdapterAddresses& adapter) {
  try {
    ORSOLO_LOG(kDebug, "Adapter %s, deleted.\n", adapter.name.c_str());
    ReapStaleConnections(adapter);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

// Tunnels are matched against the adapter's old addresses; the new ones are not consulted.
void ConnectionMgr::HandleAdapterChanged(const net::AdapterAddresses& oldAdapter,
                                         const net::AdapterAddresses& /*newAdapter*/) {
  try {
    ORSOLO_LOG(kDebug, "Adapter %s, changed.\n", oldAdapter.name.c_str());
    ReapStaleConnections(oldAdapter);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void ConnectionMgr::ReapStaleConnections(const net::AdapterAddresses& adapter) {
  auto stale = [&adapter](const Tunnel::Ref& tunnel) {
    try {
      // Asks for the socket's present local address first, and falls back on the one the tunnel
      // was created with when that raises.
      return adapter.Holds(tunnel->GetCurrentLocalAddress());
    } catch (const net::Exception&) {
      return adapter.Holds(tunnel->GetAddresses().second);  // the socket is gone already
    }
  };
  std::vector<Closing> closing;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(pendingConnections_, [&](const auto& entry) {
      if (!stale(entry.second)) return false;
      ORSOLO_LOG(kDebug, "Shutting down stale pending connection: %s.\n", entry.first.c_str());
      // The predicate saves the reference before erase_if drops the entry, so the tunnel survives
      // to be closed outside the lock.
      closing.push_back({entry.second, false});
      return true;
    });
    std::erase_if(acceptedConnections_, [&](const Tunnel::Ref& tunnel) {
      if (!stale(tunnel)) return false;
      ORSOLO_LOG(kDebug, "Shutting down stale pending connection: %s.\n",
                 tunnel->GetAddresses().first.ToString().c_str());
      closing.push_back({tunnel, false});
      return true;
    });
    std::erase_if(connections_, [&](const auto& entry) {
      if (!stale(entry.second)) return false;
      ORSOLO_LOG(kDebug, "Shutting down stale connection: %s.\n", entry.first.c_str());
      closing.push_back({entry.second, true});
      return true;
    });
    StopTimerIfEmptyLocked();
  }
  Close(closing);
}

void ConnectionMgr::Alarm() {
  int64_t now = context_.Now();
  std::vector<Closing> closing;
  std::vector<Tunnel::Ref> heartbeats;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(pendingConnections_, [&](const auto& entry) {
      // The limit itself is still allowed: a tunnel created at 100 survives a sweep at 125 and
      // goes at the first one from 126 on. As sweeps are 5 seconds apart, it can outlive the limit
      // by about that much.
      if (now <= entry.second->GetCreationTime() + kPendingConnectionTimeout) return false;
      ORSOLO_LOG(kDebug, "Shutting down idle pending connection: %s.\n", entry.first.c_str());
      closing.push_back({entry.second, false});
      return true;
    });
    std::erase_if(acceptedConnections_, [&](const Tunnel::Ref& tunnel) {
      // A tunnel still in the Accepted state has 5 seconds from its creation. Past that state it
      // has 25, also counted from creation and not from the hello.
      const int64_t limit = tunnel->GetState() == Tunnel::Accepted ? kClientHelloTimeout : kPendingConnectionTimeout;
      if (now <= tunnel->GetCreationTime() + limit) return false;
      ORSOLO_LOG_LIMITED(strangerLog_, tunnel->GetAddresses().first.GetAddressText(), kDebug,
                         "Shutting down idle pending connection: %s.\n", tunnel->GetAddresses().first.ToString().c_str());
      closing.push_back({tunnel, false});
      return true;
    });
    std::erase_if(connections_, [&](const auto& entry) {
      const Tunnel::Ref& tunnel = entry.second;
      // Tested before the send time, so a tunnel about to be closed gets no heartbeat. With the
      // last receipt at 100 it is kept at 120 and closed from 121.
      if (now > tunnel->GetLastReceiveTime() + 2 * kHeartbeatInterval) {
        ORSOLO_LOG(kDebug, "Shutting down idle connection: %s.\n", entry.first.c_str());
        closing.push_back({tunnel, true});
        return true;
      }
      // Heartbeats are only collected here and are sent once the lock is released. After a last
      // send at 100, one becomes due from 111.
      if (now > tunnel->GetLastSendTime() + kHeartbeatInterval) heartbeats.push_back(tunnel);
      return false;
    });
  }
  Close(closing);
  // A failure here is logged and does not keep the heartbeats below from going out.
  try {
    helloMemory_.Flush();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  for (const auto& tunnel : heartbeats) {
    // Caught for each tunnel, so one broken tunnel does not cost the others their heartbeat.
    try {
      tunnel->SendHeartbeat();
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
  }
}

// Call this without mutex_ held and after the tunnels have left their tables: NotifyTerminated
// takes the mutex to copy the handlers and would deadlock otherwise. A failed Shutdown is logged,
// and the termination is still announced.
void ConnectionMgr::Close(const std::vector<Closing>& closing) {
  for (const auto& [tunnel, terminated] : closing) {
    try {
      tunnel->Shutdown();
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
    if (terminated) NotifyTerminated(tunnel);
  }
}

void ConnectionMgr::NotifyTerminated(const Tunnel::Ref& tunnel) {
  std::string hostId = tunnel->GetHostId();
  // The list is fetched anew for each tunnel, so a handler unregistered while one tunnel is
  // announced is not told of the next.
  for (const auto& handler : GetEventHandlers()) {
    handler->HandleConnectionTerminated(hostId, tunnel->GetAddresses().first);
  }
}

ConnectionMgr::Counts ConnectionMgr::GetCounts() const {
  std::lock_guard lock(mutex_);
  size_t greeted = std::count_if(acceptedConnections_.begin(), acceptedConnections_.end(),
                                 [](const Tunnel::Ref& tunnel) { return tunnel->HasOpenedAHello(); });
  // The values fill Counts by position and must follow the order of its fields. All are read under
  // one lock, so greeted never exceeds accepted.
  return {pendingConnections_.size(), acceptedConnections_.size(), connections_.size(), greeted, evicted_, refused_};
}

}  // namespace corvane::orsolo
