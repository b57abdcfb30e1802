#pragma once
// One display of a host as the configuration holds it: the core library's monitor, with
// its JSON form (size, origin and whether it is the main display).

#include "CrossPlatform/travex/lib/core_cpp/MonitorInfo.h"
#include "CrossPlatform/travex/src/JsonValues.h"

namespace corvane::travex {

class TravexMonitorInfo : public MonitorInfo {
 public:
  TravexMonitorInfo() = default;
  explicit TravexMonitorInfo(const MonitorInfo& monitor) : MonitorInfo(monitor) {}

  void Serialize(JSONWriter& writer) const;
  // An absent "is_main" reads as a main display.
  void Parse(const rapidjson::Value& object);
};

}  // namespace corvane::travex
