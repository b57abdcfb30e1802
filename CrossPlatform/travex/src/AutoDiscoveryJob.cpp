#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/src/DeviceEventProxy.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

constexpr const char* kSeparator =
    "[Travex] -----------------------------------------------------------------------";

#define JOB_TRACE(level, ...) TRAVEX_TRACE(kAutoDiscoveryTag, level, __VA_ARGS__)

}  // namespace

AutoDiscoveryJob::AutoDiscoveryJob(int, const DeviceInfo& device, TravexDevicePeer* peer, bool forced)
    : ChildJob([this](std::int32_t id, JobCallback completion) { Run(id, std::move(completion)); },
               [](std::int32_t, bool) {}),
      JobTarget<AutoDiscoveryJob>(peer->MainLoop(), peer->JobContext()),
      m_peer(peer),
      m_deviceInfo(device),
      m_forced(forced) {
  JOB_TRACE(kTraceDebug, "[Travex] [AutoDis/Re]coveryJob()");
  JOB_TRACE(kTraceDebug, "-- assessing hosts prior to discovery...");
  m_remoteHosts = m_peer->RemoteHosts();
  for (const std::string& host : m_remoteHosts) {
    JOB_TRACE(kTraceDebug, "-- host already discovered: %s", host.c_str());
    if (m_peer->IsConnectedToHost(host)) {
      m_hostsConnectedBefore.insert(host);
      JOB_TRACE(kTraceDebug, "-- host already connected: %s", host.c_str());
    }
  }
  JOB_TRACE(kTraceDebug, "-- ...done.");
  m_orsoloDevice =
      CurrentHostEnvironment()->layer->GetDeviceMgr().GetDevice(m_deviceInfo.deviceId, m_deviceInfo.unitId);
  RegisterOrsoloEventHandlers();
}

AutoDiscoveryJob::~AutoDiscoveryJob() {
  JOB_TRACE(kTraceDebug, "%s", kSeparator);
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::~AutoDiscoveryJob()");
  JOB_TRACE(kTraceDebug, "[Travex] -- %d hosts were discovered with beacons", m_hostsConnected);
  JOB_TRACE(kTraceDebug, "%s", kSeparator);
  JOB_TRACE(kTraceDebug, "[Travex] -- %d total hosts discovered", m_hostsConnected);
  JOB_TRACE(kTraceDebug, "%s", kSeparator);
  UnregisterOrsoloEventHandlers();
}

void AutoDiscoveryJob::RegisterOrsoloEventHandlers() {
  if (!m_orsoloDevice) return;
  m_proxy = std::make_shared<DeviceEventProxy>(this);
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::RegisterOrsoloEventHandlers(job ID = %d)", m_jobID);
  m_orsoloDevice->RegisterEventHandler(m_proxy);
}

void AutoDiscoveryJob::UnregisterOrsoloEventHandlers() {
  if (!m_orsoloDevice || !m_proxy) return;
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::UnregisterOrsoloEventHandlers(job ID = %d)", m_jobID);
  m_orsoloDevice->UnregisterEventHandler(m_proxy);
}

void AutoDiscoveryJob::Run(std::int32_t jobId, JobCallback completion) {
  m_jobCallback = std::move(completion);
  JOB_TRACE(kTraceDebug, "[Travex] [AutoDis/Re]coveryJob starting. Forced discovery = %s", m_forced ? "YES" : "NO");
  if (m_running) {
    if (m_forced && m_orsoloDevice) {
      for (std::uint32_t channel = 0; channel <= 2; ++channel)
        if (m_orsoloDevice->IsPeerConnected(channel))
          SendConfigurationToDiscoveredHost(channel, m_orsoloDevice->GetPeerHostId(channel), true);
    }
    if (m_orsoloDevice) {
      m_discoveryJobId = CurrentHostEnvironment()->layer->GetDiscoveryMgr().InitiateDiscovery(
          m_orsoloDevice, kTries, std::chrono::seconds(kSecondsBetweenTries), m_forced);
      JOB_TRACE(kTraceDebug, "[Travex] -- Initiating discovery job ID: %s", m_discoveryJobId.c_str());
      if (m_running) return;
    } else {
      JOB_TRACE(kTraceError, "[Travex] -- Cannot initiate discovery without a valid Orsolo device!");
      m_running = false;
    }
  }
  JOB_TRACE(kTraceError, "[Travex] Discovery was aborted.");
  m_jobCallback(jobId, false);
}

void AutoDiscoveryJob::HandleDeviceBeginDiscovery() {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::HandleDeviceBeginDiscovery(job ID = %d) devicePID: 0x%08x, unitID: 0x%08x",
            m_jobID, m_deviceInfo.deviceId, m_deviceInfo.unitId);
  m_beginSeen = true;
  const DeviceInfo device = m_deviceInfo;
  Produce([&device](IAutoDiscoveryEvents* events) { events->OnAutoDiscoveryStarted(device); });
}

void AutoDiscoveryJob::HandleDeviceEndDiscovery() {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::HandleDeviceEndDiscovery(job ID = %d) devicePID: 0x%08x, unitID: 0x%08x",
            m_jobID, m_deviceInfo.deviceId, m_deviceInfo.unitId);
  if (!m_beginSeen) {
    JOB_TRACE(kTraceError,
              "[Travex] -- End discovery received but we haven't seen a Begin discovery event. Most likely a previous "
              "discovery has ended.");
    return;
  }
  m_beginSeen = false;
  JOB_TRACE(kTraceDebug, "[Travex] Stopping discovery now.");
  Terminate();
}

void AutoDiscoveryJob::Terminate() {
  auto self = KeepAlive();
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::Terminate(job ID = %d)", m_jobID);
  const int total = TotalRemoteHostsCount();
  const DeviceInfo device = m_deviceInfo;
  const int completed = m_hostsCompleted;
  Produce([&](IAutoDiscoveryEvents* events) { events->OnAutoDiscoveryStopped(device, completed, total); });
  if (m_jobCallback) m_jobCallback(m_jobID, true);
}

void AutoDiscoveryJob::Cancel() {
  auto self = KeepAlive();
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::Cancel(job ID = %d)", m_jobID);
  if (m_orsoloDevice) {
    JOB_TRACE(kTraceDebug, "[Travex] -- canceling discovery");
    JOB_TRACE(kTraceDebug, "[Travex] -- canceling Orsolo discovery job ID: %s", m_discoveryJobId.c_str());
    CurrentHostEnvironment()->layer->GetDiscoveryMgr().CancelDiscovery(m_discoveryJobId);
  }
  const int total = TotalRemoteHostsCount();
  const DeviceInfo device = m_deviceInfo;
  const int completed = m_hostsCompleted;
  Produce([&](IAutoDiscoveryEvents* events) { events->OnAutoDiscoveryStopped(device, completed, total); });
  SingleJob::Cancel();
}

int AutoDiscoveryJob::TotalRemoteHostsCount() {
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::TotalRemoteHostsCount(job ID = %d)", m_jobID);
  if (!m_orsoloDevice) return 0;
  int count = 0;
  for (std::uint32_t channel = 0; channel <= 2; ++channel) {
    if (channel == m_peer->CurrentOrLastKnownPairedHostIndex()) {
      JOB_TRACE(kTraceDebug, "[Travex] -- channel: %u is current paired host", channel);
      continue;
    }
    std::string hostId = m_orsoloDevice->GetPeerHostId(channel);
    JOB_TRACE(kTraceDebug, "[Travex] -- channel: %u hostId: %s", channel, hostId.c_str());
    if (!hostId.empty()) ++count;
  }
  JOB_TRACE(kTraceDebug, "[Travex] -- there are %d remote hosts total", count);
  return count;
}

void AutoDiscoveryJob::HandleDevicePeerDiscovered(std::uint32_t channel, const std::string& hostId) {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::HandleDevicePeerDiscovered(job ID = %d) devicePID: 0x%08x, unitID: 0x%08x on "
            "channel: %u",
            m_jobID, m_deviceInfo.deviceId, m_deviceInfo.unitId, channel);
  if (m_setAutoDiscoveredHosts.insert(hostId).second)
    JOB_TRACE(kTraceDebug, "[Travex] -- adding %s to m_setAutoDiscoveredHosts", hostId.c_str());
  else
    JOB_TRACE(kTraceError, "[Travex] -- received DUPLICATE HandleDevicePeerDiscovered event for host %s. Ignoring it.",
              hostId.c_str());
}

void AutoDiscoveryJob::HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId) {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::HandleDevicePeerConnected(job ID = %d) devicePID: 0x%08x, unitID: 0x%08x on "
            "channel: %u",
            m_jobID, m_deviceInfo.deviceId, m_deviceInfo.unitId, channel);
  if (m_hostsConnectedDuringJob.count(hostId)) {
    JOB_TRACE(kTraceError, "[Travex] -- received DUPLICATE HandleDevicePeerConnected event for host %s. Ignoring it.",
              hostId.c_str());
    return;
  }
  if (m_remoteHosts.count(hostId) && m_hostsConnectedBefore.count(hostId)) {
    JOB_TRACE(kTraceDebug,
              "[Travex] -- host ID %s has already been previously discovered AND was already connected. No need to "
              "send it our configuration again.",
              hostId.c_str());
  } else {
    m_hostsConnectedDuringJob.insert(hostId);
    JOB_TRACE(kTraceDebug,
              "[Travex] -- host ID %s newly discovered or reconnected to. Going to send our configuration to this "
              "host.",
              hostId.c_str());
    SendConfigurationToDiscoveredHost(channel, hostId, true);
  }
  ++m_hostsConnected;
}

void AutoDiscoveryJob::HandleDevicePeerDisconnected(std::uint32_t channel, const std::string& hostId) {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::HandleDevicePeerDisconnected(job ID = %d) hostId: %s, devicePID: 0x%08x, "
            "unitID: 0x%08x on channel: %u",
            m_jobID, hostId.c_str(), m_deviceInfo.deviceId, m_deviceInfo.unitId, channel);
}

void AutoDiscoveryJob::HandleDeviceError(std::uint32_t, const std::string& message) {
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::HandleDeviceError(job ID = %d) devicePID: 0x%08x, unitID: 0x%08x",
            m_jobID, m_deviceInfo.deviceId, m_deviceInfo.unitId);
  JOB_TRACE(kTraceDebug, "[Travex] Error: %s", message.c_str());
}

void AutoDiscoveryJob::SendConfigurationToDiscoveredHost(std::uint32_t channel, std::string hostId, bool manual) {
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::SendConfigurationToDiscoveredHost(job ID = %d) - %s (0x%08x), hostId = %s",
            m_jobID, m_deviceInfo.name.c_str(), m_deviceInfo.unitId, hostId.c_str());
  travex::IoC::EnsurePlatformRegistered();
  ITravexDevice* adapter = ::corvane::IoC::Resolve<std::shared_ptr<ITravex>>()->GetDevice(m_deviceInfo);
  if (!adapter) {
    JOB_TRACE(kTraceError, "-- could not find device: %s", m_deviceInfo.name.c_str());
    return;
  }
  if (!m_hostsInProgress.empty()) {
    JOB_TRACE(kTraceDebug, "-- another host is already being discovered");
    if (m_pendingHosts.insert(hostId).second)
      JOB_TRACE(kTraceDebug, "-- adding host id %s to pending hosts to discover", hostId.c_str());
    else
      JOB_TRACE(kTraceDebug, "-- host %s discovery already pending, will process once previous host discovery has completed",
                hostId.c_str());
    return;
  }
  JOB_TRACE(kTraceDebug, "-- adding device %s to discovery processing set for host ID: %s", m_deviceInfo.name.c_str(),
            hostId.c_str());
  m_hostsInProgress.insert(hostId);
  std::string text = adapter->Configuration().Serialize();
  m_peer->WriteMessage(channel, manual ? MESSAGE_ID_MANUAL_CONNECT_CONFIG : MESSAGE_ID_CONFIG, CONTENT_TYPE_TEXT, text);
}

void AutoDiscoveryJob::OnTravexConfigurationReceivedForHost(const std::string& hostId, const DeviceInfo& device) {
  if (!device.Equals(m_deviceInfo)) {
    JOB_TRACE(kTraceError,
              "[Travex] -- configuration received does not match device being currently auto discovered. Ignoring it.");
    return;
  }
  JOB_TRACE(kTraceDebug,
            "[Travex] AutoDiscoveryJob::OnTravexConfigurationReceivedForHost(job ID = %d) host ID: %s devicePID: "
            "0x%08x, unitID: 0x%08x",
            m_jobID, hostId.c_str(), m_deviceInfo.deviceId, m_deviceInfo.unitId);
  ProcessPendingHostDiscovery(hostId);
}

void AutoDiscoveryJob::ProcessPendingHostDiscovery(const std::string& hostId) {
  JOB_TRACE(kTraceDebug, "[Travex] AutoDiscoveryJob::ProcessPendingHostDiscovery(job ID = %d) - hostId = %s", m_jobID,
            hostId.c_str());
  if (!m_hostsInProgress.count(hostId)) return;
  JOB_TRACE(kTraceDebug, "-- host ID %s discovery completed. Removing it from in progress map.", hostId.c_str());
  m_hostsInProgress.erase(hostId);
  ++m_hostsCompleted;
  const int total = TotalRemoteHostsCount();
  const DeviceInfo device = m_deviceInfo;
  const int completed = m_hostsCompleted;
  Produce([&](IAutoDiscoveryEvents* events) { events->OnAutoDiscoveryUpdate(device, hostId, completed, total); });
  if (m_pendingHosts.empty()) return;
  const std::string next = *m_pendingHosts.begin();
  JOB_TRACE(kTraceDebug, "-- host %s discovery was pending. Completing it.", next.c_str());
  m_pendingHosts.erase(m_pendingHosts.begin());
  if (!m_orsoloDevice) return;
  for (std::uint32_t channel = 0; channel <= 2; ++channel) {
    if (m_orsoloDevice->GetPeerHostId(channel) == next) {
      SendConfigurationToDiscoveredHost(channel, next, true);
      return;
    }
  }
}

}  // namespace corvane::travex
