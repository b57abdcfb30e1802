#pragma once
// The records a receiver hands out per pairing slot, under the names its callers use:
// the pairing information of a slot (PairingInfo), that of the newer receiver family
// (BleTorvPairing::Info), a device found by a BleTorv discovery, and the authentication
// method of a BleTorv pairing. The register decoders fill them (Vxr10Requests.h).

#include <cstdint>

#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"
#include "CrossPlatform/vurov/Source/Vxr10Requests.h"

namespace vurov {

using PairingInfo = vxr10::PairingInfo;

namespace BleTorvPairing {
using Info = vxr10::BleTorvPairingInfo;
using BleTorvDeviceDiscovery = vurov::BleTorvDeviceDiscovery;
// The receiver's byte, unchanged.
enum class AuthenticationMethod : uint8_t {};
}  // namespace BleTorvPairing

}  // namespace vurov
