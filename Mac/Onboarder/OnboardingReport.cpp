#include "Mac/Onboarder/OnboardingReport.h"

#include "Mac/Common/Analytics/QBAnalytics.h"

namespace onboarder {

void sendOnboardingReport(corv::QBAnalytics& a, const OnboardingReport& r) {
  using Step = OnboardingReport::Step;
  switch (r.kind) {
    case OnboardingReport::Kind::Product:
      if (r.step == Step::Opened) a.onboardingOpenedForProductExtended(r.pid, r.ext);
      if (r.step == Step::Closed) a.onboardingClosedForProductExtended(r.pid, r.ext);
      if (r.step == Step::Completed) a.onboardingCompletedForProductExtended(r.pid, r.ext);
      return;
    case OnboardingReport::Kind::FeatureOfProduct:
      if (r.step == Step::Opened) a.onboardingOpenedForFeatureOfProductExtended(r.name, r.pid, r.ext);
      if (r.step == Step::Closed) a.onboardingClosedForFeatureOfProductExtended(r.name, r.pid, r.ext);
      if (r.step == Step::Completed) a.onboardingCompletedForFeatureOfProductExtended(r.name, r.pid, r.ext);
      return;
    case OnboardingReport::Kind::Feature:
      if (r.step == Step::Opened) a.onboardingOpenedForFeature(r.name);
      if (r.step == Step::Closed) a.onboardingClosedForFeature(r.name);
      if (r.step == Step::Completed) a.onboardingCompletedForFeature(r.name);
      return;
    case OnboardingReport::Kind::Plugin:
      if (r.step == Step::Opened) a.vantorPluginOnboardingOpened(r.name);
      return;
  }
}

std::function<void(const OnboardingReport&)> onboardingReporter(corv::QBAnalytics* analytics) {
  return [analytics](const OnboardingReport& report) {
    if (analytics) sendOnboardingReport(*analytics, report);
  };
}

}  // namespace onboarder
