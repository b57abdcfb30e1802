#pragma once
// The job that finds the other computers of one mouse: it asks the peer layer for a
// discovery pass of the mouse's record, follows the pass's events, sends the mouse's
// configuration to each newly connected computer, one at a time, counts the computers that
// answered and reports progress to its subscribers. It ends with the pass's end, or when
// cancelled.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/IAutoDiscoveryEvents.h"
#include "CrossPlatform/travex/src/Job.h"
#include "CrossPlatform/travex/src/JobTarget.h"

namespace corvane::orsolo {
class Device;
}

namespace corvane::travex {

class DeviceEventProxy;
class TravexDevicePeer;

class AutoDiscoveryJob : public ChildJob, public Producer<IAutoDiscoveryEvents>, public JobTarget<AutoDiscoveryJob> {
 public:
  static constexpr std::uint32_t kTries = 5;
  static constexpr std::uint32_t kSecondsBetweenTries = 2;

  // The pass of `peer` (never null), whose main loop runs the pass's jobs in its context.
  AutoDiscoveryJob(int unused, const DeviceInfo& device, TravexDevicePeer* peer, bool forced);
  ~AutoDiscoveryJob() override;

  void Cancel() override;
  virtual void HandleDeviceError(std::uint32_t channel, const std::string& message);
  virtual void HandleDeviceBeginDiscovery();
  virtual void HandleDeviceEndDiscovery();
  virtual void HandleDevicePeerDiscovered(std::uint32_t channel, const std::string& hostId);
  virtual void HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId);
  virtual void HandleDevicePeerDisconnected(std::uint32_t channel, const std::string& hostId);
  virtual bool IsDiscovery() const { return true; }
  virtual void SendConfigurationToDiscoveredHost(std::uint32_t channel, std::string hostId, bool manual);

  void RegisterOrsoloEventHandlers();
  void UnregisterOrsoloEventHandlers();
  int TotalRemoteHostsCount();
  void OnTravexConfigurationReceivedForHost(const std::string& hostId, const DeviceInfo& device);
  void ProcessPendingHostDiscovery(const std::string& hostId);
  void Terminate();

  TravexDevicePeer* Peer() const { return m_peer; }
  int HostsCompleted() const { return m_hostsCompleted; }

 protected:
  // The execute function the job framework runs with the job id and completion.
  virtual void Run(std::int32_t jobId, JobCallback completion);

  JobCallback m_jobCallback;
  std::shared_ptr<orsolo::Device> m_orsoloDevice;
  TravexDevicePeer* m_peer;
  bool m_running = true;
  int m_hostsCompleted = 0;
  DeviceInfo m_deviceInfo;
  std::set<std::string> m_remoteHosts;
  std::set<std::string> m_setAutoDiscoveredHosts;
  std::set<std::string> m_hostsInProgress;
  std::set<std::string> m_pendingHosts;
  std::set<std::string> m_hostsConnectedDuringJob;
  std::set<std::string> m_hostsConnectedBefore;
  std::string m_discoveryJobId;
  bool m_beginSeen = false;
  int m_hostsConnected = 0;
  std::shared_ptr<DeviceEventProxy> m_proxy;

 private:
  bool m_forced;
};

}  // namespace corvane::travex
