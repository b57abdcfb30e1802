// A configuration received from another computer: read, merged into a full local one,
// its bridge rules run, and written again; what we write reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using corvane::travex::TravexDeviceConfiguration;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TravexDeviceConfiguration received = TravexDeviceConfiguration::Parse(text);
  const std::string written = received.Serialize();
  if (TravexDeviceConfiguration::Parse(written).Serialize() != written) __builtin_trap();

  TravexDeviceConfiguration own;
  for (std::uint32_t i = 0; i < 3; ++i) own.hostsinfos[i].host_index = i;
  own.NeedConfigMerge(received);
  received.IsBehindConfiguration(own);
  // Merging and the bridge rules touch no display (no entry is this computer's).
  own.MergeWith(received, 1, corvane::travex::NO_CURRENT_HOST);
  own.RemoveInvalidBridges();
  own.BridgeWouldCreateLoop(corvane::travex::Bridge{}, 0);
  for (std::uint32_t i = 0; i < 3; ++i) own.CleanUpBridges(i);
  own.Serialize();
  return 0;
}
