#pragma once
// The guided tour of one device as a sheet of the window's notice queue, which the keyboard
// and corded-mouse pages queue where the window presents no tour of its own.

#include <cstdint>

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Platform/plist/Value.h"

namespace prefpane {
class PaneResources;
}

namespace prefpane::keyboardpages {

// The guided tour of one device, as the window's notice queue carries it: where it starts
// (1 its beginning, 2 the search for installed applications) and the application profiles
// it offers first there.
class DeviceTourSheet final : public OnboardingViewController {
 public:
  static constexpr int kStateStart = 1;
  static constexpr int kStateApplicationSearch = 2;

  // The sheet's text by the device's kind (the device-type numbers): a mouse's tour speaks
  // of its buttons, a keyboard's of its keys; any other kind of its settings.
  struct TourText {
    std::int32_t deviceType;
    const char* key;
  };
  static constexpr TourText kTourTexts[] = {{0, "Take the tour of your keyboard's keys and settings."},
                                            {3, "Take the tour of your mouse's buttons and settings."},
                                            {5, "Take the tour of your trackball's buttons and settings."}};
  static constexpr const char* kOtherDeviceTourText = "Take the tour of your device and its settings.";
  static constexpr const char* tourTextKey(std::int32_t deviceType) {
    for (const TourText& text : kTourTexts)
      if (text.deviceType == deviceType) return text.key;
    return kOtherDeviceTourText;
  }

  // The text from the window's resources handed in.
  DeviceTourSheet(const PaneResources& resources, std::uint32_t modelId, std::uint32_t extendedModelId,
                  std::int32_t deviceType);
  const char* className() const override { return "DeviceTourSheet"; }
  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t extendedModelId() const { return extendedModelId_; }
  int onboardingState() const { return state_; }
  void setOnboardingState(int state) { state_ = state; }
  const plist::Array& preselectedProfiles() const { return profiles_; }
  void preselectProfiles(plist::Array profiles) { profiles_ = std::move(profiles); }

 private:
  std::uint32_t modelId_;
  std::uint32_t extendedModelId_;
  int state_ = kStateStart;
  plist::Array profiles_;
};

}  // namespace prefpane::keyboardpages
