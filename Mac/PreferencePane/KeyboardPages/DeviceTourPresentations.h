#pragma once
// The keyboard pages' guided tours as the onboarding host presents them: while one of
// these lives, a page's tour is the host's presentation of the device's product and
// variant (else any presentation of the product), loaded first and then queued as a sheet
// over the page's window through the window's notices. A device without a presentation
// gets none. The window's runtime makes one, hands it the window (its device list and
// notice queue) while there is one and hands the window its open() as the pages' device
// tours and its openFeature() as their features' presentations; tests make their own.
// Main thread.

#include <functional>
#include <memory>

#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Onboarding/QBOnboarder.h"
#include "Mac/PreferencePane/Pages/OnboardingOpener.h"

namespace prefpane {
class PageShell;
class PaneResources;
}

namespace prefpane::keyboardpages {

class DeviceTourPresentations {
 public:
  // The window the presentations lie over, while there is one (null: none).
  using Window = std::function<PageShell*()>;

  // `context` is the host's; without a device finder the window's device list answers.
  // `resources`: the window's texts (a presentation that cannot be opened says so in them),
  // which outlive the presentations.
  DeviceTourPresentations(onboarder::QBOnboarderCore::Context context, Window window, const PaneResources& resources);
  ~DeviceTourPresentations();
  DeviceTourPresentations(const DeviceTourPresentations&) = delete;
  DeviceTourPresentations& operator=(const DeviceTourPresentations&) = delete;

  // Opens the presentation of a device over `window`, the tour the window offers by itself
  // on the device's first visit (where none can be opened, nothing is said); false when it
  // has none.
  bool open(std::uint32_t modelId, std::uint32_t extendedModelId, QWidget* window);
  // A feature's presentation (the cross-computer tab's), over `window`; `willClose` is told
  // as it closes, while the tab holds what this returns. None when it cannot be opened.
  std::shared_ptr<OnboardingSheet> openFeature(std::int32_t feature, std::uint32_t modelId,
                                               std::uint32_t extendedModelId, QWidget* window,
                                               OnboardingSheetWillClose willClose);
  // The presentation opened last, until the next one.
  onboarder::QBOnboarder* current() const { return current_.get(); }

 private:
  onboarder::QBOnboarderCore::Context context_;
  Window window_;
  const PaneResources& resources_;
  // Held while it loads; once loaded the window's queue holds it too.
  std::shared_ptr<onboarder::QBOnboarder> current_;
};

}  // namespace prefpane::keyboardpages
