#pragma once
// Every packet class of the layer, and their registration.

#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"
#include "CrossPlatform/travex/lib/orsolo/src/FilePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"

namespace corvane::orsolo::Packets {

// Registers all 25 classes with Packet's registry; the later calls do nothing.
void StaticInit();

}  // namespace corvane::orsolo::Packets
