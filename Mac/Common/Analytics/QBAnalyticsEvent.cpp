#include "Mac/Common/Analytics/QBAnalyticsEvent.h"

#include <utility>

#include "CORVAnalytics/CORVAnalyticsConstants.h"

namespace corv {

bool QBAnalyticsEvent::guardsHold() const {
  for (std::string_view text : notEmpty)
    if (text.empty()) return false;
  return true;
}

plist::Dictionary QBAnalyticsEvent::dictionary() const {
  const std::pair<const char*, const std::optional<plist::Value>*> entries[] = {
      {CORVAnalyticsCategoryAnalyticsKey, &category}, {CORVAnalyticsNameAnalyticsKey, &name},
      {CORVAnalyticsDataAnalyticsKey, &data},         {CORVAnalyticsData2AnalyticsKey, &data2},
      {CORVAnalyticsStatusAnalyticsKey, &status},     {CORVAnalyticsGroupAnalyticsKey, &group},
      {CORVAnalyticsExtraAnalyticsKey, &extra},
  };
  plist::Dictionary out;
  for (const auto& [key, value] : entries)
    if (*value && !(*value)->isNull()) out.set(key, **value);
  return out;
}

}  // namespace corv
