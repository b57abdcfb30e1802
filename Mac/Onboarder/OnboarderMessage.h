#pragma once
// A message of an onboarding page: JSON text holding a "command" (text) and, optionally,
// "parameters". Anything else is no message and is ignored.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace onboarder {

struct OnboarderMessage {
  std::string command;
  std::optional<plist::Value> parameters;

  static std::optional<OnboarderMessage> fromJSON(std::string_view text);
};

}  // namespace onboarder
