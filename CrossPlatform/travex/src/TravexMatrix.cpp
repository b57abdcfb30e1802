#include "CrossPlatform/travex/src/TravexMatrix.h"

namespace corvane::travex {

bool TravexMatrix::UpdateConfiguration(TravexDeviceConfiguration& configuration) {
  if (configuration.NumberOfPairedConfiguredHosts() == 0) return false;
  // The bridges the user drew are the arrangement: this computer adds none of its own.
  return false;
}

}  // namespace corvane::travex
