#pragma once
// Puts the device tours in the pages' hands: while installed, a page of a family with a
// tour opens that family's DeviceOnboardingViewController (with the window's services).

#include <cstdint>
#include <functional>
#include <memory>

#include "Mac/Onboarder/Tours/TourServices.h"
#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Platform/plist/Value.h"

namespace onboarder::tours {

// The family's tour of the device in `state`, with the plug-ins of `profiles` handed over
// (identifiers, or records with "pluginGUID"); null for a model without a device tour.
std::shared_ptr<prefpane::OnboardingViewController> makeGuidedTour(std::uint32_t modelId, std::uint32_t unitId,
                                                                   std::uint32_t extendedModelId, int state,
                                                                   const plist::Array& profiles);
// The tours get what they reach from `services` (the window's own unless given).
void installGuidedTours(std::function<TourServices()> services = TourServices::window);
void uninstallGuidedTours();

}  // namespace onboarder::tours
