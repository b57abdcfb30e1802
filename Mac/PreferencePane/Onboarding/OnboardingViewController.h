#pragma once
// The base of the window's guided tours: sheets the window recognises as tours at the head
// of its shown sheets.

#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

class OnboardingViewController : public GenericModalNotificationViewController {
 public:
  OnboardingViewController() : GenericModalNotificationViewController(NoCancelButton{}) {}
  const char* className() const override { return "OnboardingViewController"; }
};

}  // namespace prefpane
