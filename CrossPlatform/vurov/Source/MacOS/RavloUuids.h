#pragma once
// The GATT identifiers of the Bluetooth Low Energy link: the published Device
// Information service and characteristics, and the maker's two services with their
// report characteristics. The maker's four UUIDs share their last 96 bits, the maker's
// UUID base, which embeds the maker's vendor id (a setting of the library, like the
// vendor id itself), and differ in their first 32 bits.

#include <cstdint>
#include <string>

namespace vurov::ravlo_uuids {

// "<first group>-<vendor id>-4000-8000-000000000000" in lower case.
std::string maker(uint32_t firstGroup, uint16_t vendorId);

struct Set {
  std::string deviceInformation;  // 0x180A
  std::string serialNumber;       // 0x2A25
  std::string pnpId;              // 0x2A50
  std::string service1, report1;  // 00010000, 00010001
  std::string service5, report5;  // 00050000, 00050001
};
Set forVendor(uint16_t vendorId);

}  // namespace vurov::ravlo_uuids
