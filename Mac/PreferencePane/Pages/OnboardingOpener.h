#pragma once
// How the pages open a feature's onboarding presentation: the opener hands out the sheet it
// queued on the window, which the page holds while it is up. The window's runtime gives
// the window the onboarding host's opener (PageShell::featureTourOpener()); tests give
// their own.

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace prefpane {

// An onboarding presentation a page opened, a sheet in the window's notice queue.
class OnboardingSheet {
 public:
  virtual ~OnboardingSheet() = default;
  virtual void close() = 0;
};
// Tells the page, as its sheet closes, whether the presentation was gone through to its end.
using OnboardingSheetWillClose = std::function<void(bool completed)>;
// Opens an onboarding presentation of a feature (1 the cross-computer presentation, 2 the
// linked pair's, 3 the one telling that the feature is not available on a cable) as a
// sheet queued on the window; none when there is nothing to open.
using OnboardingOpener = std::function<std::shared_ptr<OnboardingSheet>(
    std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window, OnboardingSheetWillClose)>;

}  // namespace prefpane
