#include "Mac/Common/FoundationAdditions/NSDate+additions.h"

#include <cstdio>
#include <ctime>

namespace additions {

std::string iso8601String(std::chrono::system_clock::time_point date) {
  // Whole seconds, rounded towards the past as a formatter does.
  auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace additions
