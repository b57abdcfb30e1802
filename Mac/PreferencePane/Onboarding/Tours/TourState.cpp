#include "Mac/PreferencePane/Onboarding/Tours/TourState.h"

namespace onboarder::tours {

const char* tourStateName(std::int32_t state) {
  static constexpr const char* kNames[] = {
      "TourStateIntro",         "TourStateTutorial",          "TourStateScanningApps",
      "TourStateNoAppsFound",   "TourStateChooseApps",        "TourStateInstallingProfiles",
      "TourStateProfilesInstalled", "TourStateInstallFailed", "TourStateProfilesAlreadyInstalled",
      "TourStateAppTutorials",  "TourStateAllSet",
  };
  return state >= 0 && state <= TourStateAllSet ? kNames[state] : "TourStateUnknown";
}

}  // namespace onboarder::tours
