#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"

namespace corvane::orsolo {

bool BeaconPacket::ShouldRespond(Device& device) const {
  if (!device.IsEnabled()) return false;
  if (this->device.channel != device.GetChannel()) return true;
  HostContext& context = device.GetContext();
  if (hostId == context.GetGlobalInfo().GetHostId()) return false;
  int64_t beaconLastConnect = context.Now() + (lastDeviceConnectTime - currentTime);
  if (beaconLastConnect > device.GetLastConnectTime()) device.SetEnabled(false);
  return false;
}

}  // namespace corvane::orsolo
