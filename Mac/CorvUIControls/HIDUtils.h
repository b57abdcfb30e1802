#pragma once
// Names of keyboard keys (usages of the HID keyboard page) and keystrokes: the localized
// on-screen text ("Super + Shift + A" in English) and a lower-case form for analytics
// ("super + shift + a"). Texts come from the strings table "CorvUIControls" of the
// source handed in (the window's, UIStrings::of); where it has no translation, the English
// key itself shows.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace corv::ui {
class UIStrings;
}

class HIDUtils {
 public:
  using Names = std::map<std::int32_t, QString>;
  using Strings = corv::ui::UIStrings;

  static Names getHIDUsageNames(const Strings& strings);
  static Names getAnalyticsNormalizedHIDUsageNames(const Strings& strings);
  static QString getDisplayedKeyCombinationWithModifiers(const Strings& strings,
                                                         const std::vector<std::int32_t>& modifiers);
  static QString getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(const Strings& strings,
                                                                       const std::vector<std::int32_t>& modifiers,
                                                                       std::int32_t key);
  static std::optional<QString> getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(
      const Strings& strings, const std::vector<std::int32_t>& modifiers, std::int32_t key);

  static constexpr const char* kStringsTable = "CorvUIControls";
};
