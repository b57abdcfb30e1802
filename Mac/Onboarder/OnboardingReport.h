#pragma once
// What the onboarding host tells analytics: a presentation of a product, of a feature for a
// product, of a feature alone or of a plug-in was opened, closed or completed.

#include <cstdint>
#include <functional>
#include <string>

namespace corv {
class QBAnalytics;
}

namespace onboarder {

struct OnboardingReport {
  enum class Step { Opened, Closed, Completed };
  enum class Kind { Product, FeatureOfProduct, Feature, Plugin };
  Step step = Step::Opened;
  Kind kind = Kind::Product;
  std::string name;  // the feature's or the plug-in's analytics name
  std::uint32_t pid = 0;
  std::uint32_t ext = 0;
  bool operator==(const OnboardingReport&) const = default;
};

// The analytics event of a report.
void sendOnboardingReport(corv::QBAnalytics& analytics, const OnboardingReport& report);
// What an onboarding host is handed to send its reports to `analytics` (null: they go nowhere).
std::function<void(const OnboardingReport&)> onboardingReporter(corv::QBAnalytics* analytics);

}  // namespace onboarder
