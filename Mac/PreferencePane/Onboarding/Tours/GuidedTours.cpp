/*
 * Picks the tour for a model, then sets its opening state and preselected plug-ins before handing
 * it over. The services are made once, and not at all for a model without a tour.
 */
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"

#include <set>

#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/VantorOnboardingViewController.h"

namespace onboarder::tours {

std::shared_ptr<prefpane::OnboardingViewController> makeGuidedTour(std::uint32_t modelId, std::uint32_t unitId,
                                                                   std::uint32_t extendedModelId, int state,
                                                                   const plist::Array& profiles,
                                                                   const std::function<TourServices()>& services) {
  std::shared_ptr<DeviceOnboardingViewController> tour;
  // Tested first because the row lookup does not know the dial keyboard.
  if (modelId == kVantorModelId) {
    auto dial = std::make_shared<VantorOnboardingViewController>(modelId, unitId, services());
    // The page's tour button opens the dial keyboard's tour on its tutorials alone.
    dial->setSkipToTutorials(state == TourStateAppTutorials);
    tour = std::move(dial);
  } else if (const DeviceTourRow* row = deviceTourRowForModelId(modelId)) {
    tour = std::make_shared<DeviceOnboardingViewController>(*row, modelId, unitId, extendedModelId, services());
  } else {
    return nullptr;
  }
  tour->setOnboardingState(state);
  // With an empty list the preselection stays unset, which differs from an empty set: a list whose
  // entries yield no identifier still hands over an empty set.
  if (!profiles.empty()) {
    std::set<std::string> guids;
    for (const plist::Value& profile : profiles) {
      // An entry that gives no string either way is skipped silently, and repeated identifiers
      // collapse in the set.
      if (const std::string* guid = profile.asString()) guids.insert(*guid);
      else if (const plist::Value* inner = profile.get(kEntryPluginGUID); inner && inner->asString())
        guids.insert(*inner->asString());
    }
    tour->preselectProfiles(std::move(guids));
  }
  return tour;
}

}  // namespace onboarder::tours
