#pragma once
// The base of the window's guided tours: sheets the window recognises as tours at the head
// of its shown sheets.

#include <cstdint>
#include <functional>
#include <memory>

#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class OnboardingViewController : public GenericModalNotificationViewController {
 public:
  OnboardingViewController() : GenericModalNotificationViewController(NoCancelButton{}) {}
  const char* className() const override { return "OnboardingViewController"; }

  // The dial keyboard's tour: whether this is it, whether it is at a state from which it
  // goes on at the application scan when the window asks again (2 or 4), and that step.
  virtual bool isDialKeyboardTour() const { return false; }
  virtual std::int32_t dialTourState() const { return 0; }
  virtual bool canJumpToAppScan() const { return false; }
  virtual void jumpToAppScan() {}
};

// The dial keyboard's guided tour in state 2 for the keyboard (model, unit); installed where
// the window has the guided tours (empty: the window's least tour).
using DialTourMaker = std::function<std::shared_ptr<OnboardingViewController>(std::uint32_t, std::uint32_t)>;
inline DialTourMaker& dialTourMaker() {
  static DialTourMaker maker;
  return maker;
}

// Makes the guided tour of a device family (product id, unit, variant) in a state, with the
// profiles handed over; null for a device without one. Installed where the window has the
// families' tours (the pane library); the keyboard pages open their tours through it.
using GuidedTourMaker = std::function<std::shared_ptr<OnboardingViewController>(
    std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedModelId, int state, const plist::Array& profiles)>;
inline GuidedTourMaker& guidedTourMaker() {
  static GuidedTourMaker installed;
  return installed;
}

}  // namespace prefpane
