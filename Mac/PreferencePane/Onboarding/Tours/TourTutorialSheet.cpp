#include "Mac/PreferencePane/Onboarding/Tours/TourTutorialSheet.h"

namespace onboarder::tours {

namespace {

constexpr int kNoAnimations = 0;

}  // namespace

std::unique_ptr<OnboarderTutorialSheet> OnboarderTutorialSheet::make(TourTutorialSheetDelegate* delegate,
                                                                     prefpane::ModalNotificationQueue* queue,
                                                                     const prefpane::PaneResources& resources,
                                                                     QBOnboarderCore::Context context) {
  auto sheet = QBOnboarder::onboarderWithDelegate(nullptr, queue, resources, std::move(context));
  if (!sheet) return nullptr;
  return std::make_unique<OnboarderTutorialSheet>(delegate, std::move(sheet));
}

OnboarderTutorialSheet::OnboarderTutorialSheet(TourTutorialSheetDelegate* delegate, std::shared_ptr<QBOnboarder> sheet)
    : delegate_(delegate), sheet_(std::move(sheet)) {
  sheet_->setDelegate(this);
}

OnboarderTutorialSheet::~OnboarderTutorialSheet() { sheet_->setDelegate(nullptr); }

bool OnboarderTutorialSheet::openForDeviceInParentWindow(std::uint32_t modelId, std::uint32_t extendedId,
                                                         QWidget* parent) {
  return sheet_->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
      modelId, extendedId, parent, true, kNoAnimations);
}

bool OnboarderTutorialSheet::openForPluginInParentWindow(const std::string& pluginGUID, QWidget* parent) {
  return sheet_->openForPluginInParentWindowAnimations(pluginGUID, parent, kNoAnimations);
}

void OnboarderTutorialSheet::simpleSheetWillCloseNavigationHint(QBOnboarder&, std::int32_t hint) {
  if (delegate_) delegate_->simpleSheetWillCloseNavigationHint(*this, hint);
}

}  // namespace onboarder::tours
