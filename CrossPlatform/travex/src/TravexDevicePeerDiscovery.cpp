// The device peer's discovery and recovery jobs: at most one of the two runs for a peer;
// starting discovery cancels recovery, recovery waits while discovery runs. The discovery
// job's progress is relayed to the facade. A recovery that ends without its hosts runs
// again after a back-off (RecoveryRetry); stopping discovery, or the peer, ends that.

#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/RecoverHostsJob.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

// Cancels this peer's recovery job before anything else, even when a discovery is already running
// and the call then changes nothing more. In that case `force` has no effect, because it is handed
// only to a newly made job.
void TravexDevicePeer::StartDiscovery(bool force) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::StartDiscovery() - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  auto manager = CurrentJobManager();
  // The predicate compares the job's peer with `this`, so a recovery job that belongs to another
  // mouse's peer is left alone.
  if (auto recovery = manager->JobFromType<RecoverHostsJob>([this](RecoverHostsJob* job) { return job->Peer() == this; }))
    recovery->Cancel();
  if (IsDiscovering()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Automatic discovery already in progress. Letting it continue.");
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Starting discovery");
  auto job = std::make_shared<AutoDiscoveryJob>(0, m_deviceInfo, this, force);
  // Subscribing comes before Execute, so an event the job produces as soon as it runs already
  // reaches the OnAutoDiscovery handlers below.
  Subscriber<IAutoDiscoveryEvents>::Subscribe(std::static_pointer_cast<Producer<IAutoDiscoveryEvents>>(job));
  manager->Execute(job);
}

void TravexDevicePeer::StopDiscovery() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::StopDiscovery() - PID = 0x%08x, unitID = 0x%08x",
               m_deviceInfo.deviceId, m_deviceInfo.unitId);
  auto manager = CurrentJobManager();
  // Matches on the peer alone, without the IsDiscovery() test that IsDiscovering makes, so an
  // AutoDiscoveryJob that is not a discovery is cancelled as well.
  if (auto discovery =
          manager->JobFromType<AutoDiscoveryJob>([this](AutoDiscoveryJob* job) { return job->Peer() == this; })) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Stopping discovery");
    discovery->Cancel();
  }
  if (auto recovery = manager->JobFromType<RecoverHostsJob>([this](RecoverHostsJob* job) { return job->Peer() == this; })) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Stopping recovery");
    recovery->Cancel();
  }
  // Comes last, so that a retry scheduled through RecoveryEnded while the jobs were being
  // cancelled is dropped too.
  m_recoveryRetry.Cancel();
}

// An AutoDiscoveryJob counts only when its IsDiscovery() is true; one for which it is false blocks
// neither StartDiscovery nor StartRecoveryMode.
bool TravexDevicePeer::IsDiscovering() {
  return CurrentJobManager()->JobFromType<AutoDiscoveryJob>([this](AutoDiscoveryJob* job) {
    return job->Peer() == this && job->IsDiscovery();
  }) != nullptr;
}

bool TravexDevicePeer::IsRecovering() {
  return CurrentJobManager()->JobFromType<RecoverHostsJob>([this](RecoverHostsJob* job) {
    return job->Peer() == this;
  }) != nullptr;
}

// May be called repeatedly, for instance once for each host that cannot be reached: the two checks
// make a call do nothing while either job is present.
void TravexDevicePeer::StartRecoveryMode() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeer::StartRecoveryMode");
  if (IsDiscovering()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Automatic discovery already in progress. Letting it continue.");
    return;
  }
  if (IsRecovering()) {
    TRAVEX_TRACE(kTravexTag, kTraceDebug,
                 "[Travex] -- there is already a recover host Job running. Not creating a duplicate one.");
    return;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] -- Starting a recover host Job.");
  CurrentJobManager()->Execute(std::make_shared<RecoverHostsJob>(0, m_deviceInfo, this));
}

void TravexDevicePeer::RecoveryEnded(bool hostsBack) {
  if (hostsBack) {
    m_recoveryRetry.HostsBack();
    return;
  }
  // Read before the retry is scheduled, for the trace only. The cast drops fractions, so a wait of
  // 1500 ms shows as 1 s.
  const auto backoff = std::chrono::duration_cast<std::chrono::seconds>(m_recoveryRetry.NextBackoff());
  TRAVEX_TRACE(kTravexTag, kTraceInfo, "[Travex] Recovery ended without its hosts. Trying again in %lld s.",
               static_cast<long long>(backoff.count()));
  ScheduleRecoveryRetry();
}

void TravexDevicePeer::ScheduleRecoveryRetry() {
  // The callback captures a job handle and not `this`, so a back-off that ends after the peer has
  // gone does not touch it.
  m_recoveryRetry.PassEndedWithoutItsHosts([handle = JobHandle()] {
    handle.PostJobOnMainThread(
        [](TravexDevicePeer* peer) {
          // The peer may have been stopped during the back-off. Returning without scheduling again
          // ends the chain of retries.
          if (!peer->IsStarted()) return;
          // A discovery that runs now keeps the retry waiting for its end.
          if (peer->IsDiscovering()) {
            peer->ScheduleRecoveryRetry();
            return;
          }
          // A recovery started in the meantime, by a disconnect for example, is found by
          // StartRecoveryMode, so no second job is made.
          peer->StartRecoveryMode();
        },
        "TravexDevicePeer::RetryRecovery");
  });
}

void TravexDevicePeer::OnAutoDiscoveryStarted(const DeviceInfo& device) {
  // The copy keeps the value valid for each subscriber, even if a handler ends the job that the
  // reference came from.
  const DeviceInfo copy = device;
  Produce([&copy](ITravexDevicePeerEvents* events) { events->OnAutoDiscoveryStarted(copy); });
}

void TravexDevicePeer::OnAutoDiscoveryStopped(const DeviceInfo& device, int completed, int total) {
  const DeviceInfo copy = device;
  Produce([&](ITravexDevicePeerEvents* events) { events->OnAutoDiscoveryStopped(copy, completed, total); });
}

void TravexDevicePeer::OnAutoDiscoveryUpdate(const DeviceInfo& device, const std::string& hostId, int completed,
                                             int total) {
  const DeviceInfo copy = device;
  const std::string host = hostId;
  Produce([&](ITravexDevicePeerEvents* events) { events->OnAutoDiscoveryUpdate(copy, host, completed, total); });
}

}  // namespace corvane::travex
