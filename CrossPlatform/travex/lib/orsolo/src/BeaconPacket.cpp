#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/SendingTimes.h"

namespace corvane::orsolo {

bool BeaconPacket::ShouldRespond(Device& device) const {
  if (!device.IsEnabled()) return false;
  HostContext& context = device.GetContext();
  const bool own = hostId == context.GetGlobalInfo().GetHostId();
  // Every beacon of another host marks how far its clock has come, whatever its channel. A
  // beacon of body version 1 carries no sending time (read as 0): its copies cannot be told
  // from its sender's next beacons, which say the same, so only the replay guard's window
  // stands for it, as the older peers that send them rely on.
  const bool timed = currentTime != 0;
  const bool newest = !own && (!timed || context.GetBeaconSendingTimes().TakeNewer(
                                             hostId, this->device.id, this->device.serialNumber, currentTime));
  if (this->device.channel != device.GetChannel()) return true;
  if (own) return false;
  // Its connect time, moved to this clock, grows with every second a copy is held back:
  // only the newest beacon of its sender may disable the device.
  if (!newest) {
    ORSOLO_LOG(kDebug, "BeaconPacket of host %s sent at %lld is not newer than one taken before: ignored.\n",
               hostId.c_str(), static_cast<long long>(currentTime));
    return false;
  }
  int64_t beaconLastConnect = context.Now() + (lastDeviceConnectTime - currentTime);
  if (beaconLastConnect > device.GetLastConnectTime()) device.SetEnabled(false);
  return false;
}

}  // namespace corvane::orsolo
