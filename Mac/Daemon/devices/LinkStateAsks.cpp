#include "Mac/Daemon/devices/LinkStateAsks.h"

bool LinkStateAsks::askFor(const vurov::IDevice* device, std::uint64_t told) {
  auto [entry, made] = askedAt_.try_emplace(device, 0);
  if (told <= entry->second) return false;
  entry->second = told;
  return true;
}

bool LinkStateAsks::askAgainLaterFor(const vurov::IDevice* device, std::uint64_t told) {
  auto [entry, made] = askedAgainAt_.try_emplace(device, told);
  if (!made && entry->second >= told) return false;
  entry->second = told;
  return true;
}
