#pragma once
// The base of the window's guided tours: sheets the window recognises as tours at the head
// of its shown sheets.

#include <cstdint>

#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

class OnboardingViewController : public GenericModalNotificationViewController {
 public:
  explicit OnboardingViewController(const PaneResources& resources)
      : GenericModalNotificationViewController(resources, NoCancelButton{}) {}
  explicit OnboardingViewController(UntitledButtons untitled)
      : GenericModalNotificationViewController(std::move(untitled), NoCancelButton{}) {}
  const char* className() const override { return "OnboardingViewController"; }

  // The dial keyboard's tour: whether this is it, whether it is at a state from which it
  // goes on at the application scan when the window asks again (2 or 4), and that step.
  virtual bool isDialKeyboardTour() const { return false; }
  virtual std::int32_t dialTourState() const { return 0; }
  virtual bool canJumpToAppScan() const { return false; }
  virtual void jumpToAppScan() {}
};

}  // namespace prefpane
