/*
 * Gives fixed negative answers: no bundle is found, and a launch request just leaves a trace line.
 */
#include "Mac/Common/OtherAdditions/HalvetLaunchHelper.h"

#include "Mac/Common/OtherAdditions/Trace.h"

namespace HalvetLaunchHelper {

std::optional<std::filesystem::path> preferencePaneBundle() { return std::nullopt; }

bool launchPreferencePane() {
  corv::trace("Untagged", 3, "the older device-settings product is not available on this system");
  return false;
}

}  // namespace HalvetLaunchHelper
