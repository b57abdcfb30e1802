#pragma once
// What the keyboard pages show besides their controls: the new-software notice sheet
// their information button asks for, and the device's guided tour.

#include <cstdint>

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"

namespace prefpane {
class DeviceViewController;
}

namespace prefpane::keyboardpages {

// The guided tour of one device, as the window's notice queue carries it.
class DeviceTourSheet final : public OnboardingViewController {
 public:
  DeviceTourSheet(std::uint32_t modelId, std::uint32_t extendedModelId);
  const char* className() const override { return "DeviceTourSheet"; }
  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t extendedModelId() const { return extendedModelId_; }

 private:
  std::uint32_t modelId_;
  std::uint32_t extendedModelId_;
};

// Queues the page's device tour through the window's notice queue.
void showOnboardingFor(DeviceViewController& page);

// On a later turn, the window's new-software notice for the page with the campaign's texts
// and picture; the page is held weakly across the turn and its outcome only logged.
void showNewSoftwareNoticeSheetFor(DeviceViewController& page, const char* tag);

}  // namespace prefpane::keyboardpages
