#include "Mac/Common/Utils/NSArray+VoZAdditions.h"

namespace VoZAdditions {

const plist::Value* firstObject(const plist::Array& array) { return array.empty() ? nullptr : &array[0]; }
const plist::Value* secondObject(const plist::Array& array) { return array.size() < 2 ? nullptr : &array[1]; }

bool containsObjectIdenticalTo(const plist::Array& array, const plist::Value* object) {
  if (!object) return false;
  for (const auto& element : array)
    if (&element == object) return true;
  return false;
}

bool containsString(const plist::Array& array, std::string_view text) {
  for (const auto& element : array)
    if (const auto* s = element.asString(); s && *s == text) return true;
  return false;
}

}  // namespace VoZAdditions
