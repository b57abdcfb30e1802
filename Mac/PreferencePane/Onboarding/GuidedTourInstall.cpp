/*
 * Fills two shared maker slots with lambdas that build tours, and empties them again on uninstall;
 * installing twice replaces the earlier makers.
 */
#include "Mac/PreferencePane/Onboarding/GuidedTourInstall.h"

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourState.h"

namespace prefpane {

void installGuidedTours(std::function<onboarder::tours::TourServices()> services) {
  // Each lambda keeps its own copy of `services`, so whatever that function refers to must stay
  // valid until the makers are removed.
  guidedTourMaker() = [services](std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedModelId,
                                  int state, const plist::Array& profiles) {
    return onboarder::tours::makeGuidedTour(modelId, unitId, extendedModelId, state, profiles, services);
  };
  // This request brings no extended model, state or profiles, so the tour starts at the
  // application scan with 0 and an empty list.
  dialTourMaker() = [services](std::uint32_t modelId, std::uint32_t unitId) {
    return onboarder::tours::makeGuidedTour(modelId, unitId, 0, onboarder::tours::TourStateScanningApps, {},
                                            services);
  };
}

void uninstallGuidedTours() {
  guidedTourMaker() = nullptr;
  dialTourMaker() = nullptr;
}

}  // namespace prefpane
