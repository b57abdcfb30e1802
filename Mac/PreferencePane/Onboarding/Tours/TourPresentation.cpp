#include "Mac/PreferencePane/Onboarding/Tours/TourPresentation.h"

namespace onboarder::tours {

OnboarderCorePresentation::OnboarderCorePresentation(QBOnboarderCore::Context context)
    : core_(QBOnboarderCore::core(std::move(context))) {
  core_->setDelegate(this);
}

OnboarderCorePresentation::~OnboarderCorePresentation() { core_->setDelegate(nullptr); }

bool OnboarderCorePresentation::preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(
    std::uint32_t modelId, std::uint32_t extendedId, bool fallBack, std::function<void()> done) {
  // The host calls its block at every later finished load too: the tour hears the first.
  auto once = std::make_shared<std::function<void()>>(std::move(done));
  return core_->preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(
      modelId, extendedId, fallBack, [once] {
        if (!*once) return;
        auto block = std::move(*once);
        *once = nullptr;
        block();
      });
}

void OnboarderCorePresentation::closeOnboarder(QBOnboarderCore&) {
  if (TourPresentationDelegate* d = delegate()) d->closeOnboarder();
}

void OnboarderCorePresentation::closeOnboarderHint(QBOnboarderCore&, std::int32_t hint) {
  if (TourPresentationDelegate* d = delegate()) d->closeOnboarderHint(hint);
}

}  // namespace onboarder::tours
