#pragma once
// The tour a page of a family opens: that family's DeviceOnboardingViewController (the dial
// keyboard's VantorOnboardingViewController), with what it reaches made by the caller.

#include <cstdint>
#include <functional>
#include <memory>

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"
#include "Platform/plist/Value.h"

namespace onboarder::tours {

// The family's tour of the device in `state`, with the plug-ins of `profiles` handed over
// (identifiers, or records with "pluginGUID") and the services `services` makes for it;
// null for a model without a device tour.
std::shared_ptr<prefpane::OnboardingViewController> makeGuidedTour(std::uint32_t modelId, std::uint32_t unitId,
                                                                   std::uint32_t extendedModelId, int state,
                                                                   const plist::Array& profiles,
                                                                   const std::function<TourServices()>& services);

}  // namespace onboarder::tours
