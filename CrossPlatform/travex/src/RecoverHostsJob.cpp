/*
 * Waits for the configured hosts that were not connected at the start. The constructor fills the
 * set of missing hosts, each connection takes one out and sends it the configuration, and the peer
 * hears of the result once the set is empty or the pass ends.
 */
#include "CrossPlatform/travex/src/RecoverHostsJob.h"

#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

RecoverHostsJob::RecoverHostsJob(int unused, const DeviceInfo& device, TravexDevicePeer* peer)
    : AutoDiscoveryJob(unused, device, peer, false) {
  for (const std::string& host : m_remoteHosts)
    if (!m_hostsConnectedBefore.count(host)) m_hostsToRecover.insert(host);
  if (m_hostsToRecover.empty()) {
    TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] RecoverHostsJob - no host needs recovery.");
    m_running = false;
    // This call is made inside the constructor, before the job's creator has a pointer to it.
    m_peer->RecoveryEnded(true);
  }
}

void RecoverHostsJob::HandleDeviceBeginDiscovery() {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] RecoverHostsJob::HandleDeviceBeginDiscovery(job ID = %d)",
               m_jobID);
  m_beginSeen = true;
}

void RecoverHostsJob::HandleDeviceEndDiscovery() {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] RecoverHostsJob::HandleDeviceEndDiscovery(job ID = %d)",
               m_jobID);
  // An end without a begin belongs to a pass this job did not see start, so it must not end the
  // job.
  if (!m_beginSeen) return;
  m_beginSeen = false;
  // Success only if no host is missing; one left in the set makes the peer hear false.
  m_peer->RecoveryEnded(m_hostsToRecover.empty());
  Terminate();
}

void RecoverHostsJob::HandleDevicePeerDiscovered(std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug,
               "[Travex] RecoverHostsJob::HandleDevicePeerDiscovered(job ID = %d) channel: %u host: %s", m_jobID,
               channel, hostId.c_str());
  m_setAutoDiscoveredHosts.insert(hostId);
}

void RecoverHostsJob::HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug,
               "[Travex] RecoverHostsJob::HandleDevicePeerConnected(job ID = %d) channel: %u host: %s", m_jobID, channel,
               hostId.c_str());
  ++m_hostsConnected;
  // erase gives 0 for a host that was not missing or has already come back, so each waited-for
  // host gets the configuration once from here.
  if (!m_hostsToRecover.erase(hostId)) return;
  SendConfigurationToDiscoveredHost(channel, hostId, false);
  if (!m_hostsToRecover.empty()) return;
  m_peer->RecoveryEnded(true);
  Terminate();
}

void RecoverHostsJob::SendConfigurationToDiscoveredHost(std::uint32_t channel, std::string hostId, bool) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug,
               "[Travex] RecoverHostsJob::SendConfigurationToDiscoveredHost(job ID = %d) - channel %u, hostId = %s",
               m_jobID, channel, hostId.c_str());
  m_peer->WriteMessage(channel, MESSAGE_ID_CONFIG, CONTENT_TYPE_TEXT, m_peer->Device()->Configuration().Serialize());
}

}  // namespace corvane::travex
