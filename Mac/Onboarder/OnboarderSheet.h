#pragma once
// The sheet that carries a core's presentation in a window (the settings window's
// QBOnboarder): the core tells it when the page has loaded and when the presentation
// closes, with the page's navigation hint.
//
// Main thread.

#include <QWidget>

#include <cstdint>

namespace onboarder {

class OnboarderSheet {
 public:
  virtual ~OnboarderSheet() = default;
  // The page has loaded: the sheet comes up over `parent`.
  virtual void openChildInParentWindow(QWidget* parent) = 0;
  // The presentation closes with `hint` (a NavigationHint).
  virtual void closeWithHint(std::int32_t hint) = 0;
};

}  // namespace onboarder
