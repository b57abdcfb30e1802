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
#include "CrossPlatform/travex/src/TravexClock.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "Platform/defaults/UserDefaults.h"

namespace corvane::travex {
namespace {

constexpr std::uint32_t kNodeStoreMethod = 1;
constexpr std::uint32_t kCloudDiscoveryTries = 10;

std::pair<std::uint32_t, std::uint32_t> Key(const DeviceInfo& device) { return {device.deviceId, device.unitId}; }

// Where along an edge of `box` the relative position `offset` of `range` lies.
std::int64_t Along(std::int64_t start, std::uint32_t length, std::int64_t offset, std::uint32_t range) {
  if (range == 0 || length == 0) return start;
  const std::int64_t at = start + offset * std::int64_t(length) / std::int64_t(range);
  return std::clamp<std::int64_t>(at, start, start + std::int64_t(length) - 1);
}

}  // namespace

Travex::Travex(bool sessionActive) : m_sessionActive(sessionActive) {}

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
  m_sessionActive = true;
  for (auto& [key, peer] : m_peers) peer->SessionDidBecomeActive();
}

void Travex::SessionDidResignActive() {
  m_sessionActive = false;
  for (auto& [key, peer] : m_peers) peer->SessionDidResignActive();
  orsolo::HostContext* layer = CurrentHostEnvironment()->layer;
  layer->GetDeviceMgr().DeleteDevices();
  layer->GetDiscoveryMgr().Stop();
}

std::string Travex::currentHostOnly() const {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string host(name);
  return host.substr(0, host.find('.'));
}

void Travex::EnableCloudDiscovery() {
  auto environment = CurrentHostEnvironment();
  if (environment->userDefaults && environment->userDefaults->contains("NodeStoreDiscovery") &&
      environment->userDefaults->integerForKey("NodeStoreDiscovery", 1) == 0)
    return;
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
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Travex::RepositionCursor - no device (0x%08x, 0x%08x).",
                 message.device_id, message.unit_id);
    return;
  }
  if (message.source_host > 2 || message.target_host > 2 || message.target_host != device->CurrentPairedHostIndex()) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Travex::RepositionCursor - host indexes %u to %u are not ours.",
                 message.source_host, message.target_host);
    return;
  }
  std::vector<MonitorInfo> monitors = ::corvane::IoC::Resolve<std::shared_ptr<ISystemInfo>>()->GetMonitors();
  if (monitors.empty()) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Travex::RepositionCursor - no monitors.");
    return;
  }
  // The pointer enters at the edge opposite the one it left by, on the outermost monitor
  // there that spans the entry position.
  const bool horizontal = message.edge == "left" || message.edge == "right";
  auto outer = [&](const MonitorInfo& m) -> std::int64_t {
    if (message.edge == "right") return -m.frame.origin.x;
    if (message.edge == "left") return m.frame.origin.x + m.frame.width;
    if (message.edge == "bottom") return -m.frame.origin.y;
    return m.frame.origin.y + m.frame.height;
  };
  const MonitorInfo& entry = *std::max_element(monitors.begin(), monitors.end(),
                                               [&](const MonitorInfo& a, const MonitorInfo& b) { return outer(a) < outer(b); });
  const Rect& f = entry.frame;
  std::int64_t x = 0, y = 0;
  if (horizontal) {
    x = message.edge == "right" ? f.origin.x : f.origin.x + f.width - 1;
    y = Along(f.origin.y, f.height, message.y_pointer, message.res_y_pointer);
  } else {
    y = message.edge == "bottom" ? f.origin.y : f.origin.y + f.height - 1;
    x = Along(f.origin.x, f.width, message.x_pointer, message.res_x_pointer);
  }
  device->SetMousePointer(static_cast<float>(x), static_cast<float>(y));
}

void Travex::AttemptHostSwitch(ITravexDevice* device, const std::string& targetHostId, const Point& point,
                               bool hotCorner, const std::string& edge) {
  if (TravexDevicePeer* peer = Peer(device->DeviceInfo()))
    peer->AttemptHostSwitch(targetHostId, point, hotCorner, edge, true);
}

void Travex::OnPointerMovement(int x, int y, double vx, double vy) {
  for (auto& [key, peer] : m_peers) peer->OnPointerMovement(x, y, vx, vy);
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
