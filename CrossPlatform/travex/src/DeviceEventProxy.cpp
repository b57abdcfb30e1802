#include "CrossPlatform/travex/src/DeviceEventProxy.h"

#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "Platform/net/Exception.h"

namespace corvane::travex {

DeviceEventProxy::DeviceEventProxy(AutoDiscoveryJob* job) : m_job(job->JobHandle()) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] DeviceEventProxy::DeviceEventProxy()");
}

DeviceEventProxy::~DeviceEventProxy() {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] DeviceEventProxy::~DeviceEventProxy()");
}

void DeviceEventProxy::HandleDeviceError(orsolo::Device&, std::uint32_t channel, const net::Exception& error) {
  std::string report = error.Report();
  m_job.PostJobOnMainThread(
      [channel, report](AutoDiscoveryJob* job) { job->HandleDeviceError(channel, report); },
      "DeviceEventProxy::HandleDeviceError");
}

void DeviceEventProxy::HandleDeviceBeginDiscovery(orsolo::Device&, bool, const std::string&) {
  m_job.PostJobOnMainThread(
      [](AutoDiscoveryJob* job) { job->HandleDeviceBeginDiscovery(); },
      "DeviceEventProxy::HandleDeviceBeginDiscovery");
}

void DeviceEventProxy::HandleDeviceEndDiscovery(orsolo::Device&, bool, const std::string&) {
  m_job.PostJobOnMainThread(
      [](AutoDiscoveryJob* job) { job->HandleDeviceEndDiscovery(); },
      "DeviceEventProxy::HandleDeviceEndDiscovery");
}

void DeviceEventProxy::HandleDevicePeerDiscovered(orsolo::Device&, std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] DeviceEventProxy::HandleDevicePeerDiscovered");
  m_job.PostJobOnMainThread(
      [channel, hostId](AutoDiscoveryJob* job) { job->HandleDevicePeerDiscovered(channel, hostId); },
      "DeviceEventProxy::HandleDevicePeerDiscovered");
}

void DeviceEventProxy::HandleDevicePeerConnected(orsolo::Device&, std::uint32_t channel, const std::string& hostId) {
  TRAVEX_TRACE(kAutoDiscoveryTag, kTraceDebug, "[Travex] DeviceEventProxy::HandleDevicePeerConnected");
  m_job.PostJobOnMainThread(
      [channel, hostId](AutoDiscoveryJob* job) { job->HandleDevicePeerConnected(channel, hostId); },
      "DeviceEventProxy::HandleDevicePeerConnected");
}

void DeviceEventProxy::HandleDevicePeerDisconnected(orsolo::Device&, std::uint32_t channel,
                                                    const std::string& hostId) {
  m_job.PostJobOnMainThread(
      [channel, hostId](AutoDiscoveryJob* job) { job->HandleDevicePeerDisconnected(channel, hostId); },
      "DeviceEventProxy::HandleDevicePeerDisconnected");
}

}  // namespace corvane::travex
