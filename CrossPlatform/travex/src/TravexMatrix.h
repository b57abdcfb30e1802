#pragma once
// The screen arrangement of a device's paired, configured hosts, which adds and corrects
// bridges so that they follow the arrangement. Made anew for each bridge update.

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

namespace corvane::travex {

class TravexMatrix {
 public:
  // Whether the configuration's bridges and hosts were modified. Without a paired,
  // configured host nothing changes.
  bool UpdateConfiguration(TravexDeviceConfiguration& configuration);
};

}  // namespace corvane::travex
