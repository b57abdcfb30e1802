#include "Mac/Onboarder/OnboarderMessage.h"

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

namespace onboarder {

std::optional<OnboarderMessage> OnboarderMessage::fromJSON(std::string_view text) {
  auto object = CorvaneAdditions::JSONObjectWithString(std::string(text));
  const plist::Dictionary* dictionary = object ? object->asDict() : nullptr;
  const plist::Value* command = dictionary ? dictionary->get("command") : nullptr;
  if (!command || !command->asString()) return std::nullopt;
  OnboarderMessage message{*command->asString(), std::nullopt};
  if (const plist::Value* parameters = dictionary->get("parameters")) message.parameters = *parameters;
  return message;
}

}  // namespace onboarder
