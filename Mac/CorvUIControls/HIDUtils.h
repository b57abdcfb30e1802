#pragma once
// Names of keyboard keys (usages of the HID keyboard page) and keystrokes: the localized
// on-screen text ("Super + Shift + A" in English) and a lower-case form for analytics
// ("super + shift + a"). Texts come from the library's strings table "CorvUIControls";
// where it has no translation, the English key itself shows.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class HIDUtils {
 public:
  using Names = std::map<std::int32_t, QString>;

  static Names getHIDUsageNames();
  static Names getAnalyticsNormalizedHIDUsageNames();
  static QString getDisplayedKeyCombinationWithModifiers(const std::vector<std::int32_t>& modifiers);
  static QString getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(const std::vector<std::int32_t>& modifiers,
                                                                       std::int32_t key);
  static std::optional<QString> getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(
      const std::vector<std::int32_t>& modifiers, std::int32_t key);

  static constexpr const char* kStringsTable = "CorvUIControls";
};
