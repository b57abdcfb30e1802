#pragma once
// How the keyboard pages and the window make a device family's guided tour: the window's
// runtime makes the families' tours (PrefsPaneTourServices.h, guidedToursWith) and gives
// them to the window, which hands them to its pages (PageShell::guidedTourMaker()); tests
// give their own.

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/plist/Value.h"

namespace prefpane {

class OnboardingViewController;

// Makes the guided tour of a device family (product id, unit, variant) in a state, with the
// profiles handed over; null for a device without one. Empty where the window has no
// families' tours: the pages show their tour sheet, the dial keyboard its least tour.
using GuidedTourMaker = std::function<std::shared_ptr<OnboardingViewController>(
    std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedModelId, int state, const plist::Array& profiles)>;

}  // namespace prefpane
