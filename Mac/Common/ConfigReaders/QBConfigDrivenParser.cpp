#include "Mac/Common/ConfigReaders/QBConfigDrivenParser.h"

#include <algorithm>
#include <cctype>

namespace {

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

}  // namespace

void QBConfigDrivenParser::transformConfigContent() {
  const std::string language = currentLocale();
  if (!currentData()) return;
  plist::Dictionary data = *currentData();
  plist::Dictionary* notice = nullptr;
  if (plist::Value* value = data.get(kConfigDrivenNotificationDataKey)) notice = value->asDict();
  plist::Dictionary* strings = nullptr;
  if (notice)
    if (plist::Value* value = notice->get(kConfigDrivenNotificationStringsKey)) strings = value->asDict();
  if (!strings) return;

  plist::Dictionary reduced;
  for (const std::string& key : strings->keys()) {
    plist::Dictionary entry;
    // An entry that is no dictionary keeps nothing.
    if (const plist::Dictionary* original = strings->get(key)->asDict()) {
      for (const auto& [name, value] : *original) {
        if (name == language) {
          if (const plist::Dictionary* texts = value.asDict())
            for (const auto& [textKey, text] : *texts) entry.set(textKey, text);
        } else if (name == kDialogImageNameKey) {
          entry.set(kDialogImageNameKey, value);
        }
      }
    }
    reduced.set(key == kConfigDrivenNotificationDefaultKey ? key : upperCased(key), std::move(entry));
  }
  *strings = std::move(reduced);
  setCurrentData(std::move(data));
}
