/*
 * Gathers what the onboarding presenter needs into one context and hands it to the presenter's
 * factory, but looks for the sign-in package first, so that without one it returns null before the
 * factory runs.
 */
#include "Mac/PreferencePane/Account/SignInOnboarding.h"

#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/Onboarder/OnboardingReport.h"
#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

std::unique_ptr<onboarder::QBOnboarderCore> makeSignInOnboarder(runloop::RunLoop& loop, const PaneResources& resources,
                                                                const corv::ui::SystemLinks& links,
                                                                corv::QBAnalytics* analytics) {
  onboarder::QBOnboarderCore::Context context;
  context.mainBundle = resources.bundle();
  if (!PackageResources::getOnboardingPackagePathForFeature(context.mainBundle,
                                                            static_cast<std::uint32_t>(QBSSO::kSignInOnboardingFeature)))
    return nullptr;
  context.resourceKey = resources.key();
  // Holds the resources by reference, as the link opener below holds the links, so both must
  // outlive the presenter. The locale is looked up at each call and not fixed here.
  context.locale = [&resources] { return resources.locale(); };
  context.loop = &loop;
  context.openLink = [&links](const QUrl& url) { return links.openLink(url); };
  context.analytics = onboarder::onboardingReporter(analytics);
  return onboarder::QBOnboarderCore::core(std::move(context));
}

}  // namespace prefpane
