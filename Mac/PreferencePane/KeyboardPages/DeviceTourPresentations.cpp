#include "Mac/PreferencePane/KeyboardPages/DeviceTourPresentations.h"

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane::keyboardpages {

namespace {
constexpr const char* kTag = "DeviceTourPresentations";
}  // namespace

DeviceTourPresentations::DeviceTourPresentations(onboarder::QBOnboarderCore::Context context)
    : context_(std::move(context)) {
  if (!context_.findDevice)
    context_.findDevice = [](std::uint32_t model) -> std::optional<onboarder::QBOnboarderCore::Device> {
      PrefsPane* pane = PrefsPane::sharedInstance();
      const auto device = pane ? pane->findDeviceByPid(model) : nullptr;
      if (!device) return std::nullopt;
      return onboarder::QBOnboarderCore::Device{device->deviceType, device->name};
    };
  deviceTourOpener() = [this](std::uint32_t model, std::uint32_t extended, QWidget* window) {
    return open(model, extended, window);
  };
  PViewController::featureOnboardingOpener() = [this](std::int32_t feature, std::uint32_t model,
                                                      std::uint32_t extended, QWidget* window) {
    return openFeature(feature, model, extended, window);
  };
}

DeviceTourPresentations::~DeviceTourPresentations() {
  deviceTourOpener() = nullptr;
  PViewController::featureOnboardingOpener() = nullptr;
}

bool DeviceTourPresentations::openFeature(std::int32_t feature, std::uint32_t modelId, std::uint32_t extendedModelId,
                                          QWidget* window) {
  PrefsPane* pane = PrefsPane::sharedInstance();
  if (!pane || !window) return false;
  auto presentation = onboarder::QBOnboarder::onboarderWithDelegate(nullptr, &pane->modalQueue(), context_);
  if (!presentation ||
      !presentation->openForFeatureOfModelIdExtendedIdInParentWindowAnimations(feature, modelId, extendedModelId, window))
    return false;
  current_ = std::move(presentation);
  return true;
}

bool DeviceTourPresentations::open(std::uint32_t modelId, std::uint32_t extendedModelId, QWidget* window) {
  PrefsPane* pane = PrefsPane::sharedInstance();
  if (!pane || !window) return false;
  auto tour = onboarder::QBOnboarder::onboarderWithDelegate(nullptr, &pane->modalQueue(), context_);
  if (!tour || !tour->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
                   modelId, extendedModelId, window, true)) {
    paneLog(kTag, 1, "-- no tour to present for 0x%x (variant 0x%x)", modelId, extendedModelId);
    return false;
  }
  current_ = std::move(tour);
  return true;
}

}  // namespace prefpane::keyboardpages
