/*
 * Collects the integers of the "modifiers" array in stored order, duplicates included, without
 * checking that they are modifier usages.
 */
#include "Mac/Daemon/actions/AssignmentDataReading.h"

std::vector<std::int64_t> modifierList(const AssignmentData& data) {
  std::vector<std::int64_t> list;
  if (const plist::Value* modifiers = data.get("modifiers")) {
    if (const plist::Array* array = modifiers->asArray()) {
      for (const plist::Value& entry : *array) {
        if (auto number = entry.readInteger()) list.push_back(*number);
      }
    }
  }
  return list;
}
