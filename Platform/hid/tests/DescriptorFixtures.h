#pragma once
// Report descriptors of the kinds the maker's devices carry, written out item by item.

#include <cstdint>
#include <vector>

namespace hid::fixtures {

// A receiver's vendor interface: three top-level collections on page 0xFF00
// (usages 1, 2, 4) with numbered reports 0x10 (7 bytes), 0x11 (20), 0x12 (64).
std::vector<uint8_t> receiverVendorCollections();

// A Bluetooth Low Energy device: one collection on page 0xFF43 whose usage is the
// mask of the report kinds (0x0602: bit 1, long reports), with report 0x11 in and out.
std::vector<uint8_t> bleMaskCollection();

// A boot mouse without report ids: 3 buttons, 5 padding bits, X and Y (3 bytes in).
std::vector<uint8_t> unnumberedMouse();

}  // namespace hid::fixtures
