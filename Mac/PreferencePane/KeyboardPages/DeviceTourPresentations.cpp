/*
 * Opens device tours and single-feature presentations over a window, using the pane's modal queue.
 * Both routes ask the window callback for the current pane, create an onboarder, try to open it,
 * and keep it in current_ only on success. A feature presentation is also wrapped in a sheet that
 * the caller holds to close it and to hear of its closing; a tour has no such wrapper and reports
 * only whether it opened.
 */
#include "Mac/PreferencePane/KeyboardPages/DeviceTourPresentations.h"

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane::keyboardpages {

namespace {
constexpr const char* kTag = "DeviceTourPresentations";

// A feature's presentation as the cross-computer tab holds it: its close is told to the
// tab, and the presentation no longer calls it once the tab has let it go.
class FeaturePresentationSheet final : public OnboardingSheet, public onboarder::QBSimpleSheetDelegate {
 public:
  FeaturePresentationSheet(std::shared_ptr<onboarder::QBOnboarder> presentation, OnboardingSheetWillClose willClose)
      : presentation_(std::move(presentation)), willClose_(std::move(willClose)) {
    // The onboarder gets a plain pointer to this sheet, so the destructor has to take it back. The
    // sheet shares ownership of the onboarder, which is therefore still alive at that point.
    presentation_->setDelegate(this);
  }
  ~FeaturePresentationSheet() override { presentation_->setDelegate(nullptr); }
  void close() override { presentation_->close(); }
  // Passes on whether the presentation was completed; the navigation hint is dropped.
  void simpleSheetWillCloseNavigationHint(onboarder::QBOnboarder& sheet, std::int32_t) override {
    if (willClose_) willClose_(sheet.completed());
  }

 private:
  std::shared_ptr<onboarder::QBOnboarder> presentation_;
  OnboardingSheetWillClose willClose_;
};
}  // namespace

DeviceTourPresentations::DeviceTourPresentations(onboarder::QBOnboarderCore::Context context, Window window,
                                                 const PaneResources& resources)
    : context_(std::move(context)), window_(std::move(window)), resources_(resources) {
  // A device lookup supplied by the caller is kept. The default one captures a copy of window_,
  // since the parameter has been moved from, and does not capture this, so copies of the context
  // do not depend on this object's life.
  if (!context_.findDevice)
    context_.findDevice = [window = window_](std::uint32_t model) -> std::optional<onboarder::QBOnboarderCore::Device> {
      // The pane is asked for at each lookup, not stored, so a pane that has gone simply yields no
      // device.
      PageShell* pane = window ? window() : nullptr;
      const auto device = pane ? pane->findDeviceByPid(model) : nullptr;
      if (!device) return std::nullopt;
      return onboarder::QBOnboarderCore::Device{device->deviceType, device->name};
    };
}

DeviceTourPresentations::~DeviceTourPresentations() = default;

// Returns null when there is no pane, no window or no onboarder, or when the presentation does not
// open.
std::shared_ptr<OnboardingSheet> DeviceTourPresentations::openFeature(std::int32_t feature, std::uint32_t modelId,
                                                                     std::uint32_t extendedModelId, QWidget* window,
                                                                     OnboardingSheetWillClose willClose) {
  PageShell* pane = window_ ? window_() : nullptr;
  if (!pane || !window) return nullptr;
  auto presentation = onboarder::QBOnboarder::onboarderWithDelegate(nullptr, &pane->modalQueue(), resources_, context_);
  if (!presentation) return nullptr;
  // Made before opening, so the delegate is in place for a close that comes early. If opening
  // fails, the sheet is destroyed on return and its destructor clears the delegate again.
  auto sheet = std::make_shared<FeaturePresentationSheet>(presentation, std::move(willClose));
  if (!presentation->openForFeatureOfModelIdExtendedIdInParentWindowAnimations(feature, modelId, extendedModelId, window))
    return nullptr;
  // The sheet has its own share, so moving this one away leaves it intact. A failed attempt
  // returns earlier and leaves the previous current_ in place.
  current_ = std::move(presentation);
  return sheet;
}

bool DeviceTourPresentations::open(std::uint32_t modelId, std::uint32_t extendedModelId, QWidget* window) {
  PageShell* pane = window_ ? window_() : nullptr;
  if (!pane || !window) return false;
  auto tour = onboarder::QBOnboarder::onboarderWithDelegate(nullptr, &pane->modalQueue(), resources_, context_,
                                                             onboarder::QBOnboarder::AskedBy::kWindow);
  // A missing onboarder and a refused opening end the same way, with a log line and false; a
  // missing pane or window returned earlier without logging.
  if (!tour || !tour->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
                   modelId, extendedModelId, window, true)) {
    paneLog(kTag, 1, "-- no tour to present for 0x%x (variant 0x%x)", modelId, extendedModelId);
    return false;
  }
  current_ = std::move(tour);
  return true;
}

}  // namespace prefpane::keyboardpages
