#pragma once
// The source of the application-profile context of analytics events: the application
// whose profile is in use for the device.

#include <optional>

#include "Platform/plist/Value.h"

namespace corv {

class CORVAnalyticsApplicationProfileDelegate {
 public:
  virtual ~CORVAnalyticsApplicationProfileDelegate() = default;
  // A dictionary describing the application, or none.
  virtual std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() = 0;
};

}  // namespace corv
