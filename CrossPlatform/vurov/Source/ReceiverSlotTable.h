#pragma once
// The product ids of the receivers that become a receiver bus, with the number of device
// slots the bus is made with.

#include <cstdint>
#include <optional>

namespace vurov {

struct ReceiverSlots {
  uint32_t pid;
  int slots;
};

inline constexpr ReceiverSlots kReceiverSlotTable[] = {
    {0xC52B, 6}, {0xC52F, 2}, {0xC534, 2}, {0xC539, 1}, {0xC53A, 7}, {0xC53B, 1}, {0xC53D, 1},
    {0xC53E, 1}, {0xC53F, 1}, {0xC540, 1}, {0xC541, 2}, {0xC543, 1}, {0xC545, 2}, {0xC547, 2},
    {0xC548, 6},
};

// The slot count of a receiver's product id; none for any other product id.
inline std::optional<int> receiver_slot_count(uint32_t pid) {
  for (const ReceiverSlots& entry : kReceiverSlotTable)
    if (entry.pid == pid) return entry.slots;
  return std::nullopt;
}

}  // namespace vurov
