#pragma once
// The states of a guided tour and the page each shows (the index in the tour's pages).

#include <cstdint>

namespace onboarder::tours {

enum TourState : std::int32_t {
  TourStateIntro = 0,
  TourStateTutorial = 1,
  TourStateScanningApps = 2,
  TourStateNoAppsFound = 3,
  TourStateChooseApps = 4,
  TourStateInstallingProfiles = 5,
  TourStateProfilesInstalled = 6,
  TourStateInstallFailed = 7,
  TourStateProfilesAlreadyInstalled = 8,
  TourStateAppTutorials = 9,
  TourStateAllSet = 10,
};

// The tour's pages.
enum TourPage : int { kPageIntro = 0, kPageScan = 1, kPageList = 2, kPageAllSet = 3, kPageTutorial = 4 };

const char* tourStateName(std::int32_t state);

}  // namespace onboarder::tours
