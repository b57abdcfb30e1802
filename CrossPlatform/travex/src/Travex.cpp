#include "CrossPlatform/travex/src/Travex.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/TravexClock.h"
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

std::pair<std::uint32_t, std::uint32_t> Key(const DeviceInfo& device) { return {device.deviceId, device.unitId}; }


// What the peer layer reports of this computer: its global packets go to the facade while
// it lives; a port it had to change is stored for the next start (from the layer's threads:
// only the user's defaults are written).
class LayerEvents : public orsolo::GlobalInfo::EventHandler {
 public:
  LayerEvents(std::weak_ptr<Travex> facade, std::shared_ptr<TravexHostEnvironment> environment)
      : facade_(std::move(facade)), environment_(std::move(environment)) {}
  void HandlePacket(const std::string& hostId, const net::Buffer& buffer) override {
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

Travex::Travex(bool sessionActive) : m_sessionActive(sessionActive), m_context(&::corvane::IoC::CurrentContext()) {}

Travex::~Travex() { DropDevices(); }

void Travex::DropDevices() {
  for (auto& [key, peer] : m_peers) Subscriber<ITravexDevicePeerEvents>::Unsubscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(peer));
  m_peers.clear();
}

TravexDevicePeer& Travex::PeerFor(ITravexDevice* device) {
  const DeviceInfo info = device->DeviceInfo();
  auto& peer = m_peers[Key(info)];
  if (!peer) {
    peer = std::make_shared<TravexDevicePeer>(device, m_sessionActive);
    Subscriber<ITravexDevicePeerEvents>::Subscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(peer));
  }
  return *peer;
}

TravexDevicePeer* Travex::Peer(const DeviceInfo& device) {
  auto found = m_peers.find(Key(device));
  return found == m_peers.end() ? nullptr : found->second.get();
}

ITravexDevice* Travex::GetDevice(const DeviceInfo& device) {
  TravexDevicePeer* peer = Peer(device);
  return peer ? peer->Device() : nullptr;
}

void Travex::DeviceConnect(ITravexDevice* device) { PeerFor(device).DeviceConnect(); }

void Travex::DeviceRemoved(ITravexDevice* device) {
  auto found = m_peers.find(Key(device->DeviceInfo()));
  if (found == m_peers.end()) return;
  Subscriber<ITravexDevicePeerEvents>::Unsubscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(found->second));
  m_peers.erase(found);
}

TravexDeviceConfiguration Travex::DefaultDeviceConfiguration(const DeviceInfo& device, const std::string& busType,
                                                             std::int32_t numberOfHosts, std::uint32_t currentHost,
                                                             const std::string& hostId) {
  TravexDeviceConfiguration configuration;
  configuration.device = device;
  configuration.created = configuration.updated = NowMilliseconds();
  for (std::int32_t i = 0; i < numberOfHosts; ++i)
    configuration.hostsinfos[static_cast<std::uint32_t>(i)].host_index = static_cast<std::uint32_t>(i);
  configuration.setCurrentHost(currentHost);
  configuration.UpdateHostInfos(busType, numberOfHosts, currentHost, hostId, currentHostOnly());
  return configuration;
}

bool Travex::SetPairedHostIndex(ITravexDevice* device, std::uint32_t hostIndex) {
  return PeerFor(device).SetPairedHostIndex(hostIndex);
}

bool Travex::UpdateSwitchZones(ITravexDevice* device, TravexDeviceConfiguration& configuration) {
  return PeerFor(device).UpdateSwitchZones(configuration);
}

void Travex::StartDiscovery(ITravexDevice* device, int, bool force) {
  if (TravexDevicePeer* peer = Peer(device->DeviceInfo())) peer->StartDiscovery(force);
}

void Travex::StopDiscovery(ITravexDevice* device) {
  if (TravexDevicePeer* peer = Peer(device->DeviceInfo())) peer->StopDiscovery();
}

bool Travex::IsConnectedToHost(ITravexDevice* device, const std::string& hostId) {
  TravexDevicePeer* peer = Peer(device->DeviceInfo());
  return peer && peer->IsConnectedToHost(hostId);
}

void Travex::AttemptSendConfigToAllHosts(ITravexDevice* device) {
  PeerFor(device).SendConfigurationToAllHosts(device->Configuration());
}

void Travex::DisconnectFromAllHosts(ITravexDevice* device) { PeerFor(device).Stop(); }

void Travex::FireHostConnectedStateEvents(ITravexDevice* device) { PeerFor(device).FireHostConnectedStateEvents(); }

void Travex::SynchronizeSettingsWhenConnected(ITravexDevice* device, bool synchronize) {
  PeerFor(device).SynchronizeSettingsWhenConnected(synchronize);
}

void Travex::SessionDidBecomeActive() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  m_sessionActive = true;
  CurrentHostEnvironment()->layer->GetDiscoveryMgr().Start(kServerStartTries, std::chrono::seconds(2));
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- orsolo Server restarted");
  for (auto& [key, peer] : m_peers) peer->SessionDidBecomeActive();
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

void Travex::SessionDidResignActive() {
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- enter");
  m_sessionActive = false;
  for (auto& [key, peer] : m_peers) peer->SessionDidResignActive();
  orsolo::HostContext* layer = CurrentHostEnvironment()->layer;
  layer->GetDeviceMgr().DeleteDevices();
  layer->GetConnectionMgr().ShutdownConnections();
  layer->GetDiscoveryMgr().Stop();
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- orsolo Server was stopped.");
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "-travexapi- exit");
}

std::string Travex::currentHostOnly() const {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string host(name);
  return host.substr(0, host.find('.'));
}

void Travex::EnableCloudDiscovery() {
  auto environment = CurrentHostEnvironment();
  if (environment->userDefaults && !TravexStartSettings::CloudDiscoveryAllowed(*environment->userDefaults)) return;
  environment->layer->GetDiscoveryMgr().EnableDiscovery(kNodeStoreMethod, true, kCloudDiscoveryTries,
                                                         std::chrono::seconds(2));
}

void Travex::ProduceHostAddedEvent(const DeviceInfo& device, const std::string& hostId, const std::string& hostName) {
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnHostAdded(device, hostId, hostName); });
}

void Travex::ProduceHostConnectedEvent(const DeviceInfo& device, const std::string& hostId, std::uint32_t hostIndex,
                                       bool connected) {
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) {
    if (connected) events->OnHostConnected(device, hostId, hostIndex);
    else events->OnHostDisconnected(device, hostId, hostIndex);
  });
}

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
  if (resX == 0 || resY == 0 || monitor.width == 0 || monitor.height == 0) return;
  // Along the crossed edge the position is measured from the chosen monitor's own start.
  auto along = [](std::int64_t start, std::uint32_t size, std::uint32_t pointer, std::uint32_t resolution) {
    const float fraction = static_cast<float>(double(pointer) / double(resolution));
    return static_cast<float>(double(start) + static_cast<float>(double(size) * double(fraction)));
  };
  float x = 0, y = 0;
  if (edge == "left" || edge == "right") {
    x = static_cast<float>(edge == "left" ? monitor.origin.x + std::int64_t(monitor.width) : monitor.origin.x);
    y = along(monitor.origin.y, monitor.height, static_cast<std::uint32_t>(message.y_pointer), resY);
  } else if (edge == "top" || edge == "bottom") {
    y = static_cast<float>(edge == "top" ? monitor.origin.y + std::int64_t(monitor.height) : monitor.origin.y);
    x = along(monitor.origin.x, monitor.width, static_cast<std::uint32_t>(message.x_pointer), resX);
  }
  if (auto monitorThread = MouseMonitorThread::sharedInstance()) {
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
  std::vector<std::shared_ptr<TravexDevicePeer>> peers;
  for (auto& [key, peer] : m_peers) peers.push_back(peer);
  for (const auto& peer : peers) {
    if (ITravexDevice* device = peer->Device()) device->OnPointerMovement(x, y);
    peer->OnPointerMovement(x, y, vx, vy);
  }
}

void Travex::MouseEventCallback() {
  auto monitor = MouseMonitorThread::sharedInstance();
  if (!monitor) {
    TRAVEX_TRACE(kTravexTag, kTraceInfo, "MouseMonitorThread already unloaded");
    return;
  }
  bool consumed = false;
  const MouseMonitorThread::MouseEvent event = monitor->LastMouseEvent(consumed);
  if (consumed) return;
  OnPointerMovement(event.x, event.y, event.xVelocity, event.yVelocity);
}

void Travex::ResetVelocityFilters() {
  if (auto monitor = MouseMonitorThread::sharedInstance()) monitor->ClearVelocityFilter();
  else TRAVEX_TRACE(kTravexTag, kTraceInfo, "MouseMonitorThread already unloaded");
}

void Travex::Start() {
  ::corvane::IoC::Context* context = m_context = &::corvane::IoC::CurrentContext();
  std::weak_ptr<Travex> weak = weak_from_this();
  if (auto monitor = MouseMonitorThread::sharedInstance()) {
    monitor->SetMouseEventCallback([weak, context] {
      ThreadHelper::ExecuteOnMainThread([weak, context] {
        auto facade = weak.lock();
        if (!facade) return;
        ::corvane::IoC::ContextScope scope(*context);
        facade->MouseEventCallback();
      });
    });
  }
  auto environment = CurrentHostEnvironment();
  environment->layer->GetGlobalInfo().SetEventHandler(std::make_shared<LayerEvents>(weak, environment));
}

void Travex::HandlePacket(const std::string& hostId, std::span<const std::uint8_t> packet) {
  std::optional<GlobalPacketEnvelope> envelope = GlobalPacketEnvelope::Parse(packet);
  if (!envelope) return;
  std::weak_ptr<Travex> weak = weak_from_this();
  ThreadHelper::ExecuteOnMainThread([weak, context = m_context, hostId, envelope = std::move(*envelope)] {
    auto facade = weak.lock();
    if (!facade || !context) return;
    ::corvane::IoC::ContextScope scope(*context);
    auto environment = CurrentHostEnvironment();
    if (!environment->handleClipboardMessage) {
      TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] Travex::HandlePacket - no clipboard here for the message from %s.",
                   hostId.c_str());
      return;
    }
    environment->handleClipboardMessage(envelope.json, envelope.binary, hostId);
  });
}

void Travex::OnAutoDiscoveryStarted(const DeviceInfo& device) {
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnAutoDiscoveryStarted(device); });
}

void Travex::OnAutoDiscoveryStopped(const DeviceInfo& device, int completed, int total) {
  Producer<ITravex::Events>::Produce(
      [&](ITravex::Events* events) { events->OnAutoDiscoveryStopped(device, completed == 0, completed, total); });
}

void Travex::OnAutoDiscoveryUpdate(const DeviceInfo& device, const std::string&, int completed, int total) {
  Producer<ITravex::Events>::Produce([&](ITravex::Events* events) { events->OnAutoDiscoveryUpdate(device, completed, total); });
}

void Travex::OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t originChannel,
                                      std::int32_t desiredChannel, bool enable) {
  TravexDevicePeer* peer = Peer(DeviceInfo(deviceId, unitId, "", ""));
  if (!peer) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] Travex::OnHostSwitchMagnetChange could not find device PID = 0x%08x, unitID = 0x%08x", deviceId,
                 unitId);
    return;
  }
  peer->OnHostSwitchMagnetChange(deviceId, unitId, originChannel, desiredChannel, enable);
}

bool Travex::SubscribeToKeyboardLink(const std::shared_ptr<TravexKeyboardLink>& link) {
  return Subscriber<ITravexKeyboardLink::HostSwitchMagnetEvents>::Subscribe(link);
}

void Travex::OnDisplayDidChange() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug,
               "[Travex] Travex::OnDisplayDidChange Display setup has changed updating host configuration for devices");
  for (auto& [key, peer] : m_peers) {
    ITravexDevice* device = peer->Device();
    TravexDeviceConfiguration configuration = device->Configuration();
    configuration.UpdateMonitorInfo(device->CurrentPairedHostIndex());
    // The refreshed entry is what the other computers need to see.
    device->SetConfiguration(configuration);
  }
}

}  // namespace corvane::travex
