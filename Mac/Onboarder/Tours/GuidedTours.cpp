#include "Mac/Onboarder/Tours/GuidedTours.h"

#include <set>

#include "Mac/Onboarder/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"

namespace onboarder::tours {

std::shared_ptr<prefpane::OnboardingViewController> makeGuidedTour(std::uint32_t modelId, std::uint32_t unitId,
                                                                   std::uint32_t extendedModelId, int state,
                                                                   const plist::Array& profiles) {
  const DeviceTourRow* row = deviceTourRowForModelId(modelId);
  if (!row) return nullptr;
  auto tour = std::make_shared<DeviceOnboardingViewController>(*row, modelId, unitId, extendedModelId);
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

void installGuidedTours() { prefpane::keyboardpages::guidedTourMaker() = makeGuidedTour; }

void uninstallGuidedTours() { prefpane::keyboardpages::guidedTourMaker() = nullptr; }

}  // namespace onboarder::tours
