#pragma once
// What the keyboard pages show besides their controls: the new-software notice sheet
// their information button asks for, and the device's guided tour.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/plist/Value.h"

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"

namespace prefpane {
class DeviceViewController;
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

  DeviceTourSheet(std::uint32_t modelId, std::uint32_t extendedModelId, std::int32_t deviceType);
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

// The families' guided tours, as the window installs them (Onboarding).
using prefpane::GuidedTourMaker;
using prefpane::guidedTourMaker;

// Queues the page's device tour through the window's notice queue: the family's guided tour
// where one is installed for the device, else the tour sheet; null without a window.
std::shared_ptr<OnboardingViewController> showOnboardingFor(DeviceViewController& page,
                                                            int state = DeviceTourSheet::kStateStart,
                                                            plist::Array profiles = {});
// The page's tour on its application search with `profiles` preselected, in place of a
// tour that is showing (whatever its state).
void showApplicationSearchTourFor(DeviceViewController& page, const plist::Array& profiles);
// The family's tour: the onboarding host's presentation of the device where the window has
// the host (none when the device has no presentation), else the tour sheet.
void showDeviceTourFor(DeviceViewController& page);

// The device's tour once per device, as a page slides on: when `onboardingOpened` is set
// (the agent's "onboardingOpened" as the page last read it), nothing but, `withNotice`, the
// new-software notice; with `withNotice` and the successor's support notice up, that notice
// and the tour waits for a later showing; otherwise the flag is set and stored in the agent
// and the tour opens (showDeviceTourFor).
void offerDeviceTourOnce(DeviceViewController& page, bool& onboardingOpened, bool withNotice);

// On a later turn, the window's new-software notice for the page with the campaign's texts
// and picture; the page is held weakly across the turn and its outcome only logged.
void showNewSoftwareNoticeSheetFor(DeviceViewController& page, const char* tag);

}  // namespace prefpane::keyboardpages
