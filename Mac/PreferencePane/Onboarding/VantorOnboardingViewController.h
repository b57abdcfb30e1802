#pragma once
// The guided plug-in tour of the keyboard with the dial, in its least form (the window's when
// the guided tours are not installed): a sheet for one
// device that knows the tour's state (the window starts a tour at 2; 2 and 4 are tours that
// may jump to the application scan) and takes that jump.

#include <cstdint>

#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"

namespace prefpane {

class PaneResources;

class VantorOnboardingViewController final : public OnboardingViewController {
 public:
  static constexpr std::int32_t kStateStarted = 2;
  static constexpr std::int32_t kStateAppScanReady = 4;
  static constexpr std::int32_t kStateAppScan = 5;

  // initWithModelId:withUnitId:; `resources`: the window's texts, which outlive the sheet.
  VantorOnboardingViewController(std::uint32_t modelId, std::uint32_t unitId, const PaneResources& resources);
  const char* className() const override { return "VantorOnboardingViewController"; }

  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t unitId() const { return unitId_; }
  std::int32_t onboardingState() const { return onboardingState_; }
  void setOnboardingState(std::int32_t state) { onboardingState_ = state; }
  // A tour in state 2 or 4 that is asked again goes on at the application scan.
  bool isDialKeyboardTour() const override { return true; }
  std::int32_t dialTourState() const override { return onboardingState_; }
  bool canJumpToAppScan() const override {
    return onboardingState_ == kStateStarted || onboardingState_ == kStateAppScanReady;
  }
  void jumpToAppScan() override { showAppScanAppPage(); }
  void showAppScanAppPage();

 private:
  const PaneResources& resources_;
  std::uint32_t modelId_;
  std::uint32_t unitId_;
  std::int32_t onboardingState_ = 0;
};

}  // namespace prefpane
