#include "Mac/Onboarder/Tours/GuidedTours.h"

#include <set>

#include "Mac/Onboarder/Tours/DeviceOnboardingViewController.h"
#include "Mac/Onboarder/Tours/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"

namespace onboarder::tours {

namespace {

std::function<TourServices()>& toursServices() {
  static std::function<TourServices()> services = TourServices::window;
  return services;
}

}  // namespace

std::shared_ptr<prefpane::OnboardingViewController> makeGuidedTour(std::uint32_t modelId, std::uint32_t unitId,
                                                                   std::uint32_t extendedModelId, int state,
                                                                   const plist::Array& profiles) {
  std::shared_ptr<DeviceOnboardingViewController> tour;
  if (modelId == kVantorModelId) {
    auto dial = std::make_shared<VantorOnboardingViewController>(modelId, unitId, toursServices()());
    // The page's tour button opens the dial keyboard's tour on its tutorials alone.
    dial->setSkipToTutorials(state == TourStateAppTutorials);
    tour = std::move(dial);
  } else if (const DeviceTourRow* row = deviceTourRowForModelId(modelId)) {
    tour = std::make_shared<DeviceOnboardingViewController>(*row, modelId, unitId, extendedModelId, toursServices()());
  } else {
    return nullptr;
  }
  tour->setOnboardingState(state);
  if (!profiles.empty()) {
    std::set<std::string> guids;
    for (const plist::Value& profile : profiles) {
      if (const std::string* guid = profile.asString()) guids.insert(*guid);
      else if (const plist::Value* inner = profile.get(kEntryPluginGUID); inner && inner->asString())
        guids.insert(*inner->asString());
    }
    tour->preselectProfiles(std::move(guids));
  }
  return tour;
}

void installGuidedTours(std::function<TourServices()> services) {
  toursServices() = services ? std::move(services) : TourServices::window;
  prefpane::keyboardpages::guidedTourMaker() = makeGuidedTour;
  prefpane::dialTourMaker() = [](std::uint32_t modelId, std::uint32_t unitId) {
    return makeGuidedTour(modelId, unitId, 0, TourStateScanningApps, {});
  };
}

void uninstallGuidedTours() {
  prefpane::keyboardpages::guidedTourMaker() = nullptr;
  prefpane::dialTourMaker() = nullptr;
  toursServices() = TourServices::window;
}

}  // namespace onboarder::tours
