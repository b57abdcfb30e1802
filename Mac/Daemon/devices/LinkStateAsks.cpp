#include "Mac/Daemon/devices/LinkStateAsks.h"

bool LinkStateAsks::askFor(const vurov::IDevice* device, std::uint64_t told) {
  auto [entry, made] = askedAt_.try_emplace(device, 0);
  if (told <= entry->second) return false;
  entry->second = told;
  return true;
}
