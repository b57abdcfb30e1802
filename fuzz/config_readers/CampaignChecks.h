#pragma once
// What every chosen campaign must satisfy, whatever the data.

#include <cstdint>

#include "Mac/Common/ConfigReaders/QBConfigFileParser.h"

inline void checkChosenCampaign(const QBConfigFileParser& parser) {
  const std::int64_t campaign = parser.newSoftwareCampaign();
  if (campaign < 0 || campaign > 2) __builtin_trap();
  // Only an active campaign is current.
  if (parser.currentData().has_value() != parser.newSoftwareCampaignStatus()) __builtin_trap();
  if (campaign != 0 && !parser.newSoftwareCampaignStatus()) __builtin_trap();
  for (std::uint32_t modelId : {0u, 0xB034u, 0xFFFFFFFFu}) (void)parser.isNewSoftwareCampaignDevice(modelId);
}
