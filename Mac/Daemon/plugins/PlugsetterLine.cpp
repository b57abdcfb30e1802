#include "Mac/Daemon/plugins/PlugsetterLine.h"

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

std::optional<PlugsetterLine> PlugsetterLine::parse(std::string_view line) {
  if (line.size() > kMaxLineBytes) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const auto value = CorvaneAdditions::JSONObjectWithString(std::string(line.substr(kPrefix.size())));
  const plist::Dictionary* object = value ? value->asDict() : nullptr;
  if (!object) return std::nullopt;
  const plist::Value* name = object->get("name");
  const plist::Value* userInfo = object->get("userInfo");
  if (!name || !name->asString() || !userInfo || !userInfo->asDict()) return std::nullopt;
  return PlugsetterLine{*name->asString(), *userInfo->asDict()};
}
