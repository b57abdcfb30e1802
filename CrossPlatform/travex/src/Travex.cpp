/*
 * Keeps one peer object per mouse, keyed by model and unit id, and turns calls from devices,
 * peers, the network layer and the displays into work on those peers and events to subscribers.
 * Create only records the start settings; the layer comes up later, with the first peer or when
 * cloud discovery is enabled. Reports from other threads are posted to the main loop with a weak
 * hold on the facade, so the peer table is used there without a lock, while the mouse monitor
 * pointer has its own mutex. Pointer moves reach the peers over the same loop.
 */
#include "CrossPlatform/travex/src/Travex.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/src/TravexLayerLoggers.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/TravexKeyboardLink.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "CrossPlatform/travex/src/TravexStartSettings.h"
#include "Platform/defaults/UserDefaults.h"

namespace corvane::travex {
namespace {

constexpr std::uint32_t kNodeStoreMethod = 1;
constexpr std::uint32_t kCloudDiscoveryTries = 10;
constexpr std::uint32_t kServerStartTries = 10;
// The host id a facade made before this computer's id was set up starts with.
constexpr const char* kUnknownHostId = "unknown";
// The secure memory asked of the peer layer; the layer sizes its own secure heap and takes
// this as given.
constexpr unsigned long long kSecureMemory = 512ull * 1024 * 1024;

// Only the model id and unit id identify a mouse. Name and other details play no part, which is
// why RepositionCursor can find a device with nothing but the two ids of a message.
std::pair<std::uint32_t, std::uint32_t> Key(const DeviceInfo& device) { return {device.deviceId, device.unitId}; }


// What the peer layer reports of this computer: its global packets go to the facade while
// it lives; a port it had to change is stored for the next start (from the layer's threads:
// only the user's defaults are written).
class LayerEvents : public orsolo::GlobalInfo::EventHandler {
 public:
  // The facade is held weakly so that the layer, which is given this handler, does not keep it
  // alive. The environment is held for good, so a changed port can still be stored after the
  // facade is gone.
  LayerEvents(std::weak_ptr<Travex> facade, std::shared_ptr<TravexHostEnvironment> environment)
      : facade_(std::move(facade)), environment_(std::move(environment)) {}
  void HandlePacket(const std::string& hostId, const net::Buffer& buffer) override {
    // The lock keeps the facade alive for this call; once it is gone, packets are dropped.
    if (auto facade = facade_.lock()) facade->HandlePacket(hostId, buffer.Readable());
  }
  void HandleDiscoveryMgrPortChange(std::uint16_t port) override {
    StorePort(TravexStartSettings::kConnectionPortKey, port);
  }
  void HandleNodeStoreDiscoveryPortChange(std::uint16_t port) override {
    StorePort(TravexStartSettings::kNodeStorePortKey, port);
  }

 private:
  void StorePort(const char* key, std::uint16_t port) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] the peer layer uses port %u now: stored as %s", unsigned(port), key);
    if (environment_->userDefaults) environment_->userDefaults->set(key, std::int64_t{port});
  }

  std::weak_ptr<Travex> facade_;
  std::shared_ptr<TravexHostEnvironment> environment_;
};

}  // namespace

// The layer's and the adapters' reports, from their threads: each becomes a job of the
// facade, which runs only while the facade it was made for lives. Nothing of the facade is
// touched here.
class Travex::LayerWatch : public net::Adapters::Observer, public orsolo::ConnectionMgr::EventHandler {
 public:
  explicit LayerWatch(JobTargetHandle<Travex> facade) : facade_(std::move(facade)) {}

  void HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress&) override {
    // The job runs later on the main thread, when the reference passed in may no longer be valid,
    // so it captures a copy of the host id.
    Post("reposting HandleConnectionTerminated() on main thread",
         [hostId](Travex* facade) { facade->ConnectionTerminatedJob(hostId); });
  }
  void HandleAdapterAdded(const net::AdapterAddresses& adapter) override {
    Trace("-travexorsolo- enter");
    // The outer lambda owns a copy of the adapter because it runs later. The inner one may refer
    // to that copy, since AdapterJob calls it before returning.
    Post("Travex::HandleAdapterAdded", [adapter](Travex* facade) {
      facade->AdapterJob("[Travex] Travex::HandleAdapterAdded", [&] { LogAddresses(adapter, "[Travex] -- adapter name: "); });
    });
    Trace("-travexorsolo- exit");
  }
  void HandleAdapterDeleted(const net::AdapterAddresses& adapter) override {
    Trace("-travexorsolo- enter");
    Post("Travex::HandleAdapterDeleted", [adapter](Travex* facade) {
      facade->AdapterJob("[Travex] Travex::HandleAdapterDeleted",
                         [&] { LogAddresses(adapter, "[Travex] -- adapter name: "); });
    });
    Trace("-travexorsolo- exit");
  }
  void HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter) override {
    Trace("-travexorsolo- enter");
    Post("Travex::HandleAdapterChanged", [oldAdapter, newAdapter](Travex* facade) {
      facade->AdapterJob("[Travex] Travex::HandleAdapterChanged", [&] {
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- adapter name: %s", oldAdapter.name.c_str());
        LogAddresses(oldAdapter, "[Travex] -- old addresses: ");
        LogAddresses(newAdapter, "[Travex] -- new addresses: ");
      });
    });
    Trace("-travexorsolo- exit");
  }

 private:
  static void Trace(const char* line) { TRAVEX_TRACE(kTravexTag, kTraceInfo, "%s", line); }
  // One line per IPv4 address; `prefix` ending in "adapter name: " names the adapter first.
  static void LogAddresses(const net::AdapterAddresses& adapter, const std::string& prefix) {
    const bool named = prefix.ends_with("adapter name: ");
    for (std::size_t i = 0; i < adapter.addresses.size(); ++i) {
      const std::string address = adapter.addresses[i].GetAddressText();
      const std::string broadcast = adapter.BroadcastOf(i).GetAddressText();
      if (named)
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s%s / IP v4: %s, IP v4 broadcast: %s", prefix.c_str(),
                     adapter.name.c_str(), address.c_str(), broadcast.c_str());
      else
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "%sIP v4: %s, IP v4 broadcast: %s", prefix.c_str(), address.c_str(),
                     broadcast.c_str());
    }
  }
  void Post(const char* name, JobTargetHandle<Travex>::JobFunctor job) {
    facade_.PostJobOnMainThread(std::move(job), name);
  }

  const JobTargetHandle<Travex> facade_;
};

Travex::Travex(MillisecondsClock clock, std::shared_ptr<ISystemInfo> systemInfo, runloop::RunLoop& mainLoop,
               ::corvane::IoC::Context& context, bool sessionActive)
    : JobTarget<Travex>(mainLoop, context),
      m_clock(std::move(clock)),
      m_sessionActive(sessionActive),
      m_systemInfo(std::move(systemInfo)),
      m_pairedHostIndices(std::make_shared<PairedHostIndexCache>()),
      m_context(&context) {
  // The members are tested, not the parameters, which have been moved from above. A failure throws
  // before this class has started a thread, a peer or the layer.
  if (!m_clock) throw std::invalid_argument("the cross-computer facade needs a clock");
  if (!m_systemInfo) throw std::invalid_argument("the cross-computer facade needs its computer's system information");
}

Travex::~Travex() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // Its watcher's thread ends here: no display change comes after.
  m_displayChanges.reset();
  // The environment kept by Start is used, not the container's current one, so the watch is taken
  // off the same layer it was registered with. Without a Start there is no watch and nothing to
  // undo.
  if (m_layerWatch && m_environment && m_environment->layer) {
    m_environment->layer->GetConnectionMgr().UnregisterEventHandler(m_layerWatch);
    m_environment->layer->GetAdapters().RemoveObserver(m_layerWatch);
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
  DropDevices();
  // The initializer from Start is released last, when the watch is unregistered and the peer table
  // is empty.
  m_initializer.reset();
}

std::shared_ptr<Travex> Travex::Create(::corvane::IoC::Context& context) {
  auto environment = CurrentHostEnvironment();
  // The facade must be owned by a shared pointer: Start, HandlePacket and OnDisplayDidChange use
  // weak_from_this, which gives an empty handle otherwise, and their jobs would then do nothing.
  auto facade = std::make_shared<Travex>(environment->clock, environment->systemInfo, environment->mainLoop, context);
  if (environment->layer) {
    TravexStartSettings start;
    if (environment->userDefaults) start = TravexStartSettings::Read(*environment->userDefaults);
    // Without a store address the second discovery method is switched off in the settings the
    // layer starts with; EnableCloudDiscovery can turn it on later, once an address is set.
    if (!facade->ApplyNodeStore(*environment)) start.discoveries[1] = false;
    LayerStart layerStart;
    layerStart.connectionPort = start.connectionPort;
    layerStart.nodeStorePort = start.nodeStorePort;
    layerStart.discoveries[0] = start.discoveries[0];
    layerStart.discoveries[1] = start.discoveries[1];
    // Filling m_layerStart only records the settings. It also marks this facade as one that brings
    // the layer up itself: AddDevicePeer and EnableCloudDiscovery call Start only when it is set.
    facade->m_layerStart = layerStart;
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // A missing host id is logged but does not stop creation; m_hostId then stays empty, and Start
  // hands the layer kUnknownHostId unless the environment has an id by then.
  if (environment->hostId.empty())
    TRAVEX_TRACE(kTravexTag, kTraceError, "Created travex singleton instance before parameters were initialized");
  facade->m_hostId = environment->hostId;
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- hostid is %s",
               environment->hostId.empty() ? kUnknownHostId : environment->hostId.c_str());
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
  return facade;
}

void Travex::DropDevices() {
  // Events are unsubscribed before the table lets go, because a peer still held elsewhere, such as
  // in a PeersNow copy, would otherwise go on reporting to this facade.
  for (auto& [key, entry] : m_peers)
    Subscriber<ITravexDevicePeerEvents>::Unsubscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(entry.peer));
  m_peers.clear();
}

void Travex::OnSubscriptionAdded(ITravex::Events* subscriber) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] OnSubscriptionAdded(subscriber = %p)", static_cast<void*>(subscriber));
  // A subscriber may be a plain listener or a mouse. Only a mouse is entered in m_subscribers, and
  // the entry keeps the device pointer found by this cast, so that OnUnsubscribe needs no cast on
  // an object that may be half destroyed.
  if (auto* device = dynamic_cast<ITravexDevice*>(subscriber)) {
    m_subscribers[subscriber] = device;
    // A mouse still reading its identity gets its peer once it connects: a peer kept under
    // an incomplete identity would never meet the mouse's other computers.
    const DeviceInfo info = device->DeviceInfo();
    if (info.deviceId != 0 && info.unitId != 0) AddDevicePeer(device);
    else
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- device %s has no identity yet: its peer comes when it connects",
                   info.name.c_str());
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::OnUnsubscribe(ITravex::Events* subscriber) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] OnSubscriptionRemoved(subscriber = %p)", static_cast<void*>(subscriber));
  auto found = m_subscribers.find(subscriber);
  if (found != m_subscribers.end()) {
    ITravexDevice* device = found->second;
    m_subscribers.erase(found);
    // The device may be on its way out: its peer is found by the device, never by asking it.
    for (auto entry = m_peers.begin(); entry != m_peers.end(); ++entry) {
      if (entry->second.peer->Device() != device) continue;
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] RemoveDevicePeer(travexDevice = %s)",
                   entry->second.device.name.c_str());
      // ErasePeer invalidates the iterator, so the loop has to stop right after it.
      ErasePeer(entry);
      break;
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

// Gives back the peer already stored for the device's identity, or makes and stores one. A second
// call for the same identity returns the first peer, even when a different device object asks.
std::shared_ptr<TravexDevicePeer> Travex::AddDevicePeer(ITravexDevice* device) {
  const DeviceInfo info = device->DeviceInfo();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] AddDevicePeer(travexDevice = %s)", info.name.c_str());
  auto found = m_peers.find(Key(info));
  if (found != m_peers.end()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] We already have device %s in our list... not adding.",
                 info.name.c_str());
    return found->second.peer;
  }
  // The container's facade brings its peer layer up for the first mouse.
  if (m_layerStart) Start();
  auto peer =
      std::make_shared<TravexDevicePeer>(device, m_sessionActive, m_clock, m_pairedHostIndices, MainLoop(), *m_context);
  // The identity is read again after Start and the peer's constructor, and this later reading
  // becomes the table key and the record that Devices returns.
  const DeviceInfo key = device->DeviceInfo();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Adding device %s to internal list.", key.name.c_str());
  m_peers[Key(key)] = PeerEntry{key, peer};
  // The facade subscribes only after the peer is in the table, so an event that leads back to a
  // lookup by identity finds it.
  Subscriber<ITravexDevicePeerEvents>::Subscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(peer));
  return peer;
}

void Travex::RemoveDevicePeer(ITravexDevice* device) {
  const DeviceInfo info = device->DeviceInfo();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] RemoveDevicePeer(travexDevice = %s)", info.name.c_str());
  auto found = m_peers.find(Key(info));
  if (found == m_peers.end()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Unsubscribing device %s, which we don't have in our list anyway.",
                 info.name.c_str());
    return;
  }
  ErasePeer(found);
}

void Travex::ErasePeer(PeerTable::iterator entry) {
  // Held until it has left the table and the facade has left its events.
  auto peer = entry->second.peer;
  m_peers.erase(entry);
  Subscriber<ITravexDevicePeerEvents>::Unsubscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(peer));
}

// Returns the identities stored when the peers were added and asks no device, so a name that
// changed later is not seen here.
std::vector<DeviceInfo> Travex::Devices() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  std::vector<DeviceInfo> devices;
  for (const auto& [key, entry] : m_peers) devices.push_back(entry.device);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit, %d devices", static_cast<int>(devices.size()));
  return devices;
}

// Returns owning copies rather than references into the table. The calls made while looping over
// them may add or remove peers, which could break an iterator of m_peers, and each peer lives at
// least until the loop is done.
std::vector<std::shared_ptr<TravexDevicePeer>> Travex::PeersNow() const {
  std::vector<std::shared_ptr<TravexDevicePeer>> peers;
  for (const auto& [key, entry] : m_peers) peers.push_back(entry.peer);
  return peers;
}

// Returns a raw pointer, or null after an error line naming the operation. The table owns the
// peer, so the pointer must not be kept beyond the call in hand, as removing the device may end
// it.
TravexDevicePeer* Travex::PeerOrLog(ITravexDevice* device, const char* operation) {
  const DeviceInfo info = device->DeviceInfo();
  if (TravexDevicePeer* peer = Peer(info)) return peer;
  TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Travex::%s() could not find device PID = 0x%08x, unitID = 0x%08x",
               operation, info.deviceId, info.unitId);
  return nullptr;
}

TravexDevicePeer* Travex::Peer(const DeviceInfo& device) {
  auto found = m_peers.find(Key(device));
  return found == m_peers.end() ? nullptr : found->second.peer.get();
}

ITravexDevice* Travex::GetDevice(const DeviceInfo& device) {
  TravexDevicePeer* peer = Peer(device);
  return peer ? peer->Device() : nullptr;
}

void Travex::DeviceConnect(ITravexDevice* device) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // A mouse that had no identity when it subscribed gets its peer here. The returned shared
  // pointer also holds the peer until DeviceConnect returns.
  AddDevicePeer(device)->DeviceConnect();
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

TravexDeviceConfiguration Travex::DefaultDeviceConfiguration(const DeviceInfo& device, const std::string& busType,
                                                             std::int32_t numberOfHosts, std::uint32_t currentHost,
                                                             const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TravexDeviceConfiguration configuration;
  // One clock reading serves both stamps, so created and updated are equal; UpdateHostInfos gets
  // the same value.
  configuration.created = configuration.updated = m_clock();
  configuration.version = "1.0";
  configuration.device = device;
  configuration.setCurrentHost(currentHost);
  configuration.global_settings.clipboard_sync = true;
  // Three entries with indices 0, 1 and 2 are laid out before UpdateHostInfos works on them,
  // unless the configuration already comes with entries.
  if (configuration.hostsinfos.empty())
    for (std::uint32_t i = 0; i < 3; ++i) configuration.hostsinfos[i].host_index = i;
  configuration.UpdateHostInfos(busType, numberOfHosts, currentHost, hostId, currentHostOnly(), *m_systemInfo,
                                configuration.created);
  // Made in one go: the host update's own stamp is the creation's.
  configuration.updated = configuration.created;
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
  return configuration;
}

bool Travex::SetPairedHostIndex(ITravexDevice* device, std::uint32_t hostIndex) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TravexDevicePeer* peer = PeerOrLog(device, "SetPairedHostIndex");
  // An unknown device gives false without a call, since the left side is already null;
  // UpdateSwitchZones and IsConnectedToHost answer the same way.
  const bool result = peer && peer->SetPairedHostIndex(hostIndex);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit, %s", result ? "true" : "false");
  return result;
}

void Travex::OnDeviceConfigurationChanged(ITravexDevice* device, TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // The reference is output only: whatever the caller put in is replaced by the device's own
  // configuration, with a new updated stamp.
  configuration = device->Configuration();
  configuration.updated = m_clock();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] OnDeviceConfigurationChanged. Our current host is: %d",
               static_cast<int>(configuration.current_host));
  const std::uint32_t paired = device->CurrentPairedHostIndex();
  if (paired != NO_CURRENT_HOST) {
    const PairedHostConfiguredStateEnum state = device->PairedHostConfiguredState();
    const bool configured = configuration.hostsinfos[paired].configured;
    const PairedHostConfiguredStateEnum expected =
        configured ? PairedHostConfiguredStateConfigured : PairedHostConfiguredStateNotConfigured;
    // The device is written to only when its state differs. From not determined with an entry that
    // is not configured, for example, the state becomes not configured and the log shows unknown
    // as the previous one.
    if (state != expected) {
      device->SetPairedHostConfiguredState(expected);
      const DeviceInfo info = device->DeviceInfo();
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- host %d for device PID: 0x%08x unitID: 0x%08x has changed configured state.",
                   static_cast<int>(paired), info.deviceId, info.unitId);
      const char* previous = state == PairedHostConfiguredStateNotDetermined  ? "unknown"
                             : state == PairedHostConfiguredStateNotConfigured ? "not configured"
                                                                               : "configured";
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- previous: %s current: %s", previous,
                   configured ? "configured" : "not configured");
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

bool Travex::UpdateSwitchZones(ITravexDevice* device, TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TravexDevicePeer* peer = PeerOrLog(device, "UpdateSwitchZones");
  const bool result = peer && peer->UpdateSwitchZones(configuration);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit, %s", result ? "true" : "false");
  return result;
}

void Travex::StartDiscovery(ITravexDevice* device, int, bool force) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  if (TravexDevicePeer* peer = PeerOrLog(device, "StartDiscovery")) peer->StartDiscovery(force);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::StopDiscovery(ITravexDevice* device) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  if (TravexDevicePeer* peer = PeerOrLog(device, "StopDiscovery")) peer->StopDiscovery();
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

bool Travex::IsConnectedToHost(ITravexDevice* device, const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TravexDevicePeer* peer = PeerOrLog(device, "IsConnectedToHost");
  const bool result = peer && peer->IsConnectedToHost(hostId);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit, %s", result ? "true" : "false");
  return result;
}

void Travex::AttemptSendConfigToAllHosts(ITravexDevice* device) {
  if (TravexDevicePeer* peer = PeerOrLog(device, "AttemptSendConfigToAllHosts"))
    peer->SendConfigurationToAllHosts(device->Configuration());
}

void Travex::DisconnectFromAllHosts(ITravexDevice* device) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::DisconnectFromAllHosts()");
  // The peer is replaced as a whole: the old one leaves the table and stops reporting, and
  // AddDevicePeer then finds no entry and makes a fresh one. In the reverse order the old peer
  // would be found and then removed, leaving the mouse with none.
  RemoveDevicePeer(device);
  AddDevicePeer(device);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::FireHostConnectedStateEvents(ITravexDevice* device) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::FireHostConnectedStateEvents()");
  if (TravexDevicePeer* peer = PeerOrLog(device, "FireHostConnectedStateEvents")) peer->FireHostConnectedStateEvents();
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::SynchronizeSettingsWhenConnected(ITravexDevice* device, bool synchronize) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  if (TravexDevicePeer* peer = PeerOrLog(device, "SynchronizeSettingsWhenConnected"))
    peer->SynchronizeSettingsWhenConnected(synchronize);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::SessionDidBecomeActive() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // Set before the server start, which may fail, so peers made from now on begin as active.
  m_sessionActive = true;
  // A server that cannot start is logged and does not stop the peers from being told that the
  // session is active.
  try {
    CurrentHostEnvironment()->layer->GetDiscoveryMgr().Start(kServerStartTries, std::chrono::seconds(2));
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- orsolo Server restarted");
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  for (const auto& peer : PeersNow()) peer->SessionDidBecomeActive();
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::SessionDidResignActive() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  m_sessionActive = false;
  // The peers hear of the change first, while this method has not yet touched the layer's devices,
  // connections and discovery; only then are these taken down.
  for (const auto& peer : PeersNow()) peer->SessionDidResignActive();
  orsolo::HostContext* layer = CurrentHostEnvironment()->layer;
  layer->GetDeviceMgr().DeleteDevices();
  layer->GetConnectionMgr().ShutdownConnections();
  layer->GetDiscoveryMgr().Stop();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- orsolo Server was stopped.");
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

std::string Travex::currentHostOnly() const {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  // The buffer is zeroed and one byte longer than the size passed on, so the name ends in a zero
  // byte even if gethostname cuts it without one.
  char name[256] = {};
  std::string host;
  if (gethostname(name, 255) == 0) host = name;
  // studio.lan becomes studio; without a dot, find returns npos and substr keeps the whole name. A
  // failed gethostname leaves the result empty.
  host = host.substr(0, host.find('.'));
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit, %s", host.c_str());
  return host;
}

bool Travex::NetworkConnectivityAvailable() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::NetworkConnectivityAvailable");
  std::vector<net::AdapterAddresses> adapters;
  // A failure while listing the adapters counts as no network, as does an environment without a
  // layer: the list is empty and the result is false.
  try {
    auto environment = CurrentHostEnvironment();
    if (environment->layer) adapters = environment->layer->GetAdapters().GetAdapters();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
    adapters.clear();
  }
  bool found = false;
  for (const auto& adapter : adapters) {
    for (const auto& address : adapter.addresses) {
      // An address equal to a default SocketAddress does not count as a connection. The loop goes
      // on after the first hit so that each address that counts is logged.
      if (address.SameAddress(net::SocketAddress())) continue;
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- IP address: %s", address.GetAddressText().c_str());
      found = true;
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] ==> We %s connected to (a) network(s)", found ? "ARE" : "ARE NOT");
  return found;
}

// These four handlers only pass their arguments to the watch, which posts a job, so they and the
// layer's direct reports take the same path. Before Start has made the watch they do nothing.
void Travex::HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress& address) {
  if (m_layerWatch) m_layerWatch->HandleConnectionTerminated(hostId, address);
}

void Travex::HandleAdapterAdded(const net::AdapterAddresses& adapter) {
  if (m_layerWatch) m_layerWatch->HandleAdapterAdded(adapter);
}

void Travex::HandleAdapterDeleted(const net::AdapterAddresses& adapter) {
  if (m_layerWatch) m_layerWatch->HandleAdapterDeleted(adapter);
}

void Travex::HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter) {
  if (m_layerWatch) m_layerWatch->HandleAdapterChanged(oldAdapter, newAdapter);
}

void Travex::ConnectionTerminatedJob(const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexjob- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::HandleConnectionTerminated(hostId = %s) begin...", hostId.c_str());
  for (const auto& peer : PeersNow()) {
    ITravexDevice* device = peer->Device();
    if (!device) continue;
    // One computer can be a host of several mice, at a different index in each, so the index is
    // looked up per device and an event goes out for each match.
    const std::uint32_t index = device->Configuration().HostIndexFromID(hostId);
    if (index == 0xFFFFFFFFu) continue;
    const DeviceInfo info = device->DeviceInfo();
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- device PID = 0x%08x unitID = 0x%08x: host %s on host index: %u has been disconnected",
                 info.deviceId, info.unitId, hostId.c_str(), index);
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- firing event to the UI");
    ProduceHostConnectedEvent(info, hostId, index, false);
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::HandleConnectionTerminated(hostId = %s) ...end", hostId.c_str());
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexjob- exit");
}

void Travex::AdapterJob(const char* title, const std::function<void()>& logAddresses) {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexjob- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", title);
  logAddresses();
  // The changed adapter is only logged. Whether there is a network is worked out anew from all
  // adapters, so losing one of two adapters with addresses still gives true, and
  // HandleNetworkChange then sees no change.
  HandleNetworkChange(NetworkConnectivityAvailable());
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexjob- exit");
}

void Travex::HandleNetworkChange(bool connected) {
  auto word = [](bool on) { return on ? "connected" : "not connected"; };
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::HandleNetworkChange(%s)", word(connected));
  // Only a change of state matters: a second adapter that comes up while the network is there
  // sends nothing. Going offline just stores the state, and coming back sends each device's
  // configuration to its hosts.
  if (connected == m_networkAvailable) return;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- network was %s", word(m_networkAvailable));
  if (connected) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- network is now reachable. Trying to reconnect disconnected hosts.");
    for (const auto& peer : PeersNow())
      if (ITravexDevice* device = peer->Device()) AttemptSendConfigToAllHosts(device);
  }
  m_networkAvailable = connected;
}

// Needs an environment with a layer when the defaults give a store address. Returns whether the
// layer now has an address to use.
bool Travex::ApplyNodeStore(const TravexHostEnvironment& environment) {
  const std::string url =
      environment.userDefaults ? TravexStartSettings::NodeStoreUrl(*environment.userDefaults) : std::string();
  if (url.empty()) {
    // The flag keeps the message to one line however often this is called; it is cleared once an
    // address is found, so losing the address later is told again.
    if (!m_toldNodeStoreUnset)
      TRAVEX_TRACE(kTravexTag, kTraceInfo,
                   "[Travex] The peer-address store has no https address (user default %s): discovery through it "
                   "is off",
                   TravexStartSettings::kNodeStoreUrlKey);
    m_toldNodeStoreUnset = true;
    return false;
  }
  m_toldNodeStoreUnset = false;
  environment.layer->GetNodeStoreDiscovery().GetClient().SetStore({url, environment.nodeStoreCaFile});
  return true;
}

void Travex::EnableCloudDiscovery() {
  auto environment = CurrentHostEnvironment();
  // Without user defaults this test lets the call through, but ApplyNodeStore then has no address
  // and returns false, so the method still ends there.
  if (environment->userDefaults && !TravexStartSettings::CloudDiscoveryAllowed(*environment->userDefaults)) return;
  if (!ApplyNodeStore(*environment)) return;
  // The layer has to be up before a discovery method is enabled on it. Start returns at once when
  // it has already run, although m_layerStart stays set.
  if (m_layerStart) Start();
  environment->layer->GetDiscoveryMgr().EnableDiscovery(kNodeStoreMethod, true, kCloudDiscoveryTries,
                                                         std::chrono::seconds(2));
}

void Travex::ProduceHostAddedEvent(const DeviceInfo& device, const std::string& hostId, const std::string& hostName) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::ProduceHostAddedEvent(hostId = %s, hostName = %s)",
               hostId.c_str(), hostName.c_str());
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- producing OnHostAdded( deviceId=%d, unitId=%d, hostId=%s, hostName=%s)",
               static_cast<int>(device.deviceId), static_cast<int>(device.unitId), hostId.c_str(), hostName.c_str());
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnHostAdded(device, hostId, hostName); });
}

void Travex::ProduceHostConnectedEvent(const DeviceInfo& device, const std::string& hostId, std::uint32_t hostIndex,
                                       bool connected) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::ProduceHostConnectedEvent(hostId = %s, connected = %s)",
               hostId.c_str(), connected ? "yes" : "no");
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- producing %s( deviceId=%d, unitId=%d, hostId=%s, hostIndex=%d)",
               connected ? "OnHostConnected" : "OnHostDisconnected", static_cast<int>(device.deviceId),
               static_cast<int>(device.unitId), hostId.c_str(), static_cast<int>(hostIndex));
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) {
    if (connected) events->OnHostConnected(device, hostId, hostIndex);
    else events->OnHostDisconnected(device, hostId, hostIndex);
  });
}

// Puts the pointer where it enters this computer after leaving another one through an edge. It
// picks the target monitor that lies outermost on the opposite side, scales the position along the
// edge to that monitor's size and places the pointer on the entry side.
void Travex::RepositionCursor(const TravexHostSwitchMessage& message) {
  const DeviceInfo info(message.device_id, message.unit_id, "", "");
  ITravexDevice* device = GetDevice(info);
  if (!device) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] RepositionCursor - could not find device PID: 0x%08x unitID: 0x%08x",
                 message.device_id, message.unit_id);
    return;
  }
  const TravexDeviceConfiguration configuration = device->Configuration();
  const std::size_t hosts = configuration.hostsinfos.size();
  // Both range tests only write a line. A target with no entry or no monitors ends the method
  // later, where the list of targets turns out empty.
  if (message.target_host >= hosts)
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] RepositionCursor - target host %d is out of range",
                 int(message.target_host));
  if (message.source_host >= hosts)
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] RepositionCursor - source host %d is out of range",
                 int(message.source_host));
  if (message.source_host >= 3) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] RepositionCursor - invalid source host index: %u",
                 message.source_host);
    return;
  }
  auto monitorsOf = [&](std::uint32_t index) {
    auto found = configuration.hostsinfos.find(index);
    return found == configuration.hostsinfos.end() ? std::vector<TravexMonitorInfo>{} : found->second.monitors;
  };
  if (monitorsOf(message.source_host).empty()) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] RepositionCursor - no monitor info available for host: %d. Unable to reposition mouse pointer!",
                 int(message.source_host));
    return;
  }
  const std::vector<TravexMonitorInfo> targets = monitorsOf(message.target_host);
  if (targets.empty()) return;
  const std::string& edge = message.edge;
  std::size_t best = 0;
  for (std::size_t i = 1; i < targets.size(); ++i) {
    const Rect& c = targets[i].frame;
    const Rect& b = targets[best].frame;
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] For edge '%s' determining if monitor (%d,%d,%d,%d) is better than (%d,%d,%d,%d)",
                 edge.c_str(), int(c.origin.x), int(c.origin.y), int(c.width), int(c.height), int(b.origin.x), int(b.origin.y), int(b.width),
                 int(b.height));
    bool better = false;
    // The pointer leaves left and enters right, so the monitor reaching furthest right wins. For
    // frames at x 0 and 1920, widths 1920 and 1280, the right sides are 1920 and 3200 and the
    // second is taken. The sums are made in 64 bits to leave room for large coordinates, and on a
    // tie the earlier monitor stays.
    if (edge == "left") better = c.origin.x + std::int64_t(c.width) > b.origin.x + std::int64_t(b.width);
    else if (edge == "right") better = c.origin.x < b.origin.x;
    else if (edge == "top") better = c.origin.y + std::int64_t(c.height) > b.origin.y + std::int64_t(b.height);
    else if (edge == "bottom") better = c.origin.y < b.origin.y;
    if (better) best = i;
    TRAVEX_TRACE(kTravexTag, kTraceDebug, better ? "[Travex] Using new monitor" : "[Travex] Using original monitor");
  }
  const Rect& monitor = targets[best].frame;
  const auto resX = static_cast<std::uint32_t>(message.res_x_pointer);
  const auto resY = static_cast<std::uint32_t>(message.res_y_pointer);
  // These sizes are divisors or scale factors: a zero resolution would divide by zero, and a
  // monitor without extent has no place for the pointer.
  if (resX == 0 || resY == 0 || monitor.width == 0 || monitor.height == 0) return;
  // Along the crossed edge the position is measured from the chosen monitor's own start.
  auto along = [](std::int64_t start, std::uint32_t size, std::uint32_t pointer, std::uint32_t resolution) {
    // Pointer 540 of 1080 is 0.5; on a monitor that starts at 200 and is 1000 high this gives 200
    // + 500 = 700.
    const float fraction = static_cast<float>(double(pointer) / double(resolution));
    return static_cast<float>(double(start) + static_cast<float>(double(size) * double(fraction)));
  };
  float x = 0, y = 0;
  if (edge == "left" || edge == "right") {
    // For left, a monitor at 1920 with width 1280 gives x 3200; for right, x is the monitor's own
    // start.
    x = static_cast<float>(edge == "left" ? monitor.origin.x + std::int64_t(monitor.width) : monitor.origin.x);
    y = along(monitor.origin.y, monitor.height, static_cast<std::uint32_t>(message.y_pointer), resY);
  } else if (edge == "top" || edge == "bottom") {
    y = static_cast<float>(edge == "top" ? monitor.origin.y + std::int64_t(monitor.height) : monitor.origin.y);
    x = along(monitor.origin.x, monitor.width, static_cast<std::uint32_t>(message.x_pointer), resX);
  }
  if (auto monitorThread = MouseMonitor()) {
    // Done before the pointer is moved: the jump would otherwise be measured as a very fast move.
    // With the previous point at the target, the first step after it counts from there.
    monitorThread->ClearVelocityFilter();
    monitorThread->SetPreviousPoint(x, y);
  } else {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "MouseMonitorThread already unloaded");
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] RepositionCursor Setting cursor to (%f,%f)", x, y);
  device->SetMousePointer(x, y);
}

void Travex::AttemptHostSwitch(ITravexDevice* device, const std::string& targetHostId, const Point& point,
                               bool hotCorner, const std::string& edge) {
  if (TravexDevicePeer* peer = Peer(device->DeviceInfo()))
    peer->AttemptHostSwitch(targetHostId, point, hotCorner, edge, true);
}

void Travex::OnPointerMovement(int x, int y, double vx, double vy) {
  // A peer may be removed by what its zones start: each one is held while it is told.
  for (const auto& peer : PeersNow()) {
    if (ITravexDevice* device = peer->Device()) device->OnPointerMovement(x, y);
    peer->OnPointerMovement(x, y, vx, vy);
  }
}

void Travex::MouseEventCallback() {
  auto monitor = MouseMonitor();
  if (!monitor) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "MouseMonitorThread already unloaded");
    return;
  }
  bool consumed = false;
  const MouseMonitorThread::MouseEvent event = monitor->LastMouseEvent(consumed);
  // Several moves can arrive before the main thread gets here. The first callback then takes the
  // newest move, and those queued behind it find it consumed and stop, so a slow main thread
  // handles fewer moves rather than falling behind.
  if (consumed) return;
  OnPointerMovement(event.x, event.y, event.xVelocity, event.yVelocity);
}

std::shared_ptr<MouseMonitorThread> Travex::MouseMonitor() {
  // Guards both the making and the unloading, so that one monitor at most is made and none after
  // UnloadMouseMonitor. The returned copy keeps the monitor alive for the caller even if it is
  // unloaded meanwhile.
  std::lock_guard lock(m_mouseMonitorMutex);
  if (m_mouseMonitorUnloaded) return nullptr;
  if (!m_mouseMonitor) {
    std::shared_ptr<pointing::PointerMotion> motion;
    std::shared_ptr<LogEngine> log;
    // Without a registered environment both pointers stay null; the monitor is made all the same,
    // and its Watch reports that there is no pointer to watch.
    try {
      auto environment = CurrentHostEnvironment();
      motion = environment->pointerMotion;
      log = environment->log;
    } catch (const ::corvane::IoC::registration_exception&) {
    }
    m_mouseMonitor = std::make_shared<MouseMonitorThread>(std::move(motion), std::move(log));
  }
  return m_mouseMonitor;
}

void Travex::UnloadMouseMonitor() {
  std::shared_ptr<MouseMonitorThread> last;
  {
    std::lock_guard lock(m_mouseMonitorMutex);
    m_mouseMonitorUnloaded = true;
    // Moved out under the lock and released after it, because the monitor's destructor waits for
    // its thread to end.
    last = std::move(m_mouseMonitor);
  }
  // The monitor may go here, outside the lock.
}

void Travex::ResetVelocityFilters() {
  if (auto monitor = MouseMonitor()) monitor->ClearVelocityFilter();
  else TRAVEX_TRACE(kTravexTag, kTraceInfo, "MouseMonitorThread already unloaded");
}

void Travex::Start() {
  if (m_started) return;
  // Set before the rest, so calls that come back here, such as from a further AddDevicePeer, do
  // not start a second time.
  m_started = true;
  ::corvane::IoC::Context* context = m_context;
  std::weak_ptr<Travex> weak = weak_from_this();
  auto environment = CurrentHostEnvironment();
  if (environment->startNetworkWatch) environment->startNetworkWatch();
  if (m_layerStart && environment->layer) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] starting the peer layer");
    const std::string hostId = environment->hostId.empty() ? kUnknownHostId : environment->hostId;
    m_initializer = std::make_unique<orsolo::Initializer>(*environment->layer, m_layerStart->connectionPort,
                                                          m_layerStart->nodeStorePort, hostId, kSecureMemory,
                                                          m_layerStart->discoveries, nullptr, CreateLoggerList());
  }
  if (auto monitor = MouseMonitor()) {
    // This callback runs on the monitor's thread and only posts. The job takes the facade from the
    // weak pointer on the main thread and does nothing when it is gone; the scope then makes the
    // facade's container context current for lookups such as CurrentHostEnvironment.
    monitor->SetMouseEventCallback([weak, context, &mainLoop = MainLoop()] {
      ThreadHelper::ExecuteOnMainThread(mainLoop, [weak, context] {
        auto facade = weak.lock();
        if (!facade) return;
        ::corvane::IoC::ContextScope scope(*context);
        facade->MouseEventCallback();
      });
    });
  }
  environment->layer->GetGlobalInfo().SetEventHandler(std::make_shared<LayerEvents>(weak, environment));
  // The first state is stored directly, not through HandleNetworkChange, so starting up with a
  // network does not send configurations; later adapter reports are compared with it.
  m_networkAvailable = NetworkConnectivityAvailable();
  if (!m_displayChanges && environment->makeScreenWatcher) {
    m_displayChanges = std::make_shared<DisplayChangeCallbackManager>(environment->makeScreenWatcher);
    Subscriber<DisplayChangeEvents>::Subscribe(m_displayChanges);
  }
  if (!m_layerWatch) {
    m_environment = environment;
    m_layerWatch = std::make_shared<LayerWatch>(JobHandle());
    environment->layer->GetAdapters().AddObserver(m_layerWatch);
    environment->layer->GetConnectionMgr().RegisterEventHandler(m_layerWatch);
  }
}

void Travex::HandlePacket(const std::string& hostId, std::span<const std::uint8_t> packet) {
  // Parsing happens on the caller's thread while the packet's bytes are still there; the job then
  // takes over the envelope. Bytes that do not parse are dropped without a line.
  std::optional<GlobalPacketEnvelope> envelope = GlobalPacketEnvelope::Parse(packet);
  if (!envelope) return;
  std::weak_ptr<Travex> weak = weak_from_this();
  ThreadHelper::ExecuteOnMainThread(MainLoop(), [weak, context = m_context, hostId, envelope = std::move(*envelope)] {
    auto facade = weak.lock();
    if (!facade || !context) return;
    ::corvane::IoC::ContextScope scope(*context);
    auto environment = CurrentHostEnvironment();
    if (!environment->handleClipboardMessage) {
      TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] Travex::HandlePacket - no clipboard here for the message from %s.",
                   hostId.c_str());
      return;
    }
    // A computer that has the keys but is no host of a device's configuration gets no say
    // on this computer's clipboard.
    if (!facade->IsConfiguredHost(hostId)) {
      TRAVEX_TRACE(kTravexTag, kTraceError,
                   "[Travex] Travex::HandlePacket - %s is no paired host of a device's configuration: its clipboard "
                   "message is dropped.",
                   hostId.c_str());
      return;
    }
    environment->handleClipboardMessage(envelope.json, envelope.binary, hostId);
  });
}

// An entry counts only with status 1 and an equal id; being listed with another status is not
// enough. One matching device is sufficient.
bool Travex::IsConfiguredHost(const std::string& hostId) const {
  for (const auto& peer : PeersNow()) {
    ITravexDevice* device = peer->Device();
    if (!device) continue;
    for (const auto& [index, host] : device->Configuration().hostsinfos)
      if (host.status == 1 && host.host_id == hostId) return true;
  }
  return false;
}

void Travex::OnAutoDiscoveryStarted(const DeviceInfo& device) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] OnAutoDiscoveryStarted(PID = 0x%08x, unitID = 0x%08x)", device.deviceId,
               device.unitId);
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- producing OnAutoDiscoveryStarted( deviceId=%d, unitId=%d)",
               static_cast<int>(device.deviceId), static_cast<int>(device.unitId));
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnAutoDiscoveryStarted(device); });
}

void Travex::OnAutoDiscoveryStopped(const DeviceInfo& device, int completed, int total) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] OnAutoDiscoveryStopped - %s; %d hosts were discovered. PID = 0x%08x, unitID = 0x%08x",
               completed == 0 ? "timed out!" : "completed", completed, device.deviceId, device.unitId);
  TRAVEX_TRACE(kTravexTag, kTraceInfo,
               "-travexapi- producing OnAutoDiscoveryStopped( deviceId=%d, unitId=%d, found=%d, total=%d)",
               static_cast<int>(device.deviceId), static_cast<int>(device.unitId), completed, total);
  // The test for 0 is handed on as its own flag: 0 of 2 reports a timeout, 1 of 2 does not, even
  // though one host is missing.
  Producer<ITravex::Events>::Produce(
      [&](ITravex::Events* events) { events->OnAutoDiscoveryStopped(device, completed == 0, completed, total); });
}

void Travex::OnAutoDiscoveryUpdate(const DeviceInfo& device, const std::string&, int completed, int total) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] OnAutoDiscoveryUpdate - %d hosts were discovered so far. PID = 0x%08x, unitID = 0x%08x", completed,
               device.deviceId, device.unitId);
  TRAVEX_TRACE(kTravexTag, kTraceInfo,
               "-travexapi- producing OnAutoDiscoveryUpdate( deviceId=%d, unitId=%d, found=%d, total=%d)",
               static_cast<int>(device.deviceId), static_cast<int>(device.unitId), completed, total);
  // The host id that came with the update is not passed on; subscribers get the device and the two
  // counts.
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnAutoDiscoveryUpdate(device, completed, total); });
}

void Travex::OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t originChannel,
                                      std::int32_t desiredChannel, bool enable) {
  auto found = m_peers.find({deviceId, unitId});
  if (found == m_peers.end()) return;
  // Held by its own shared pointer, so that the peer outlives its handler even if it leaves the
  // table meanwhile.
  std::shared_ptr<TravexDevicePeer> peer = found->second.peer;
  peer->OnHostSwitchMagnetChange(deviceId, unitId, originChannel, desiredChannel, enable);
}

bool Travex::SubscribeToKeyboardLink(const std::shared_ptr<TravexKeyboardLink>& link) {
  return Subscriber<ITravexKeyboardLink::HostSwitchMagnetEvents>::Subscribe(link);
}

void Travex::OnDisplayDidChange() {
  // The report can come from the watcher's thread, so this only posts; the devices are looked at
  // in the job, on the main thread.
  std::weak_ptr<Travex> weak = weak_from_this();
  ThreadHelper::ExecuteOnMainThread(MainLoop(), [weak, context = m_context] {
    auto facade = weak.lock();
    if (!facade || !context) return;
    ::corvane::IoC::ContextScope scope(*context);
    facade->RefreshForDisplays();
  });
}

void Travex::RefreshForDisplays() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexsys- enter");
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] Travex::OnDisplayDidChange Display setup has changed updating host configuration for devices");
  for (const auto& peer : PeersNow()) {
    // The last known index can stand in for a current one; with neither, there is no host entry to
    // update and the peer is skipped.
    const std::uint32_t index = peer->CurrentOrLastKnownPairedHostIndex();
    if (index == NO_CURRENT_HOST) {
      TRAVEX_TRACE(kTravexTag, kTraceInfo,
                   "Skipping monitor and switch zone update due to currentHostIndex == NO_CURRENT_HOST");
      continue;
    }
    ITravexDevice* device = peer->Device();
    if (!device) continue;
    // A copy is changed and handed to UpdateSwitchZones, which leads to the peer; nothing is
    // written to the device in this method itself.
    TravexDeviceConfiguration configuration = device->Configuration();
    configuration.UpdateMonitorInfo(index, *m_systemInfo, m_clock());
    UpdateSwitchZones(device, configuration);
  }
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexsys- exit");
}

}  // namespace corvane::travex
