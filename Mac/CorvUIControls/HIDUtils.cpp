/*
 * Turns keyboard usage codes into readable names and joins them into key combinations.
 * getHIDUsageNames builds the full table from the given strings, and the analytics table is that
 * one with its modifiers replaced. The combination methods build their table anew on each call,
 * keep the modifiers in the caller's order and skip codes the table does not have.
 */
#include "Mac/CorvUIControls/HIDUtils.h"

#include "Mac/CorvUIControls/UIStrings.h"

namespace {

// One usage code with its English text, which serves as the localization key and as the name when
// no translation exists.
struct UsageKey {
  std::int32_t usage;
  const char* key;
};

// The English keys of the usages that are not letters or digits.
constexpr UsageKey kKeys[] = {
    {40, "ENTER"}, {41, "ESCAPE"}, {42, "DELETE"}, {43, "Tab"}, {44, "Spacebar"}, {45, "-"}, {46, "="}, {47, "["},
    {48, "]"}, {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","}, {55, "."}, {56, "/"},
    {57, "Caps Lock"}, {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"}, {64, "F7"},
    {65, "F8"}, {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"}, {70, "PrintScreen"}, {71, "Scroll Lock"},
    {72, "Pause"}, {73, "Insert"}, {74, "Home"}, {75, "PageUp"}, {76, "Delete Forward"}, {77, "End"},
    {78, "PageDown"}, {79, "RightArrow"}, {80, "LeftArrow"}, {81, "DownArrow"}, {82, "UpArrow"}, {83, "Num Lock"},
    {84, "/"}, {85, "*"}, {86, "-"}, {87, "+"}, {88, "ENTER"}, {89, "Keypad 1"}, {90, "Keypad 2"},
    {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"}, {96, "Keypad 8"},
    {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "."}, {100, "\\"}, {101, "Application"}, {102, "Power"}, {103, "="},
    {104, "F13"}, {105, "F14"}, {106, "F15"}, {107, "F16"}, {108, "F17"}, {109, "F18"}, {110, "F19"},
    {111, "F20"}, {112, "F21"}, {113, "F22"}, {114, "F23"}, {115, "F24"}, {116, "Execute"}, {117, "Help"},
    {118, "Menu"}, {119, "Select"}, {120, "Stop"}, {121, "Again"}, {122, "Undo"}, {123, "Cut"}, {124, "Copy"},
    {125, "Paste"}, {126, "Find"}, {127, "Mute"}, {128, "VolumeUp"}, {129, "VolumeDown"},
    {130, "Locking Caps Lock"}, {131, "Locking Num Lock"}, {132, "Locking Scroll Lock"}, {133, "Comma"},
    {134, "Equal Sign"}, {153, "Alternate Erase"}, {154, "SysReq/Attention"}, {155, "Cancel"}, {156, "Clear"},
    {157, "Prior"}, {158, "Return"}, {159, "Separator"}, {160, "Out"}, {161, "Oper"}, {162, "Clear/Again"},
    {163, "CrSel/Props"}, {164, "ExSel"}, {224, "Control"}, {225, "Shift"}, {226, "Option"}, {227, "Command"},
    {228, "Control"}, {229, "Shift"}, {230, "Option"}, {231, "Command"},
};

// Fixed analytics names of the modifiers, never translated.
constexpr UsageKey kAnalyticsModifiers[] = {{224, "ctrl"}, {228, "ctrl"},  {225, "shift"}, {229, "shift"},
                                            {226, "alt"},  {230, "alt"},   {227, "super"}, {231, "super"}};

const QString kSeparator = QStringLiteral(" + ");

QString localized(const corv::ui::UIStrings& strings, const QString& key) {
  return strings.XlocalizedStringForKey(key, QString::fromLatin1(HIDUtils::kStringsTable)).value_or(key);
}

}  // namespace

// Letters take 4 (A) to 29 (Z), digits 30 (1) to 38 (9), and 0 comes after 9 at 39; kKeys starts
// at 40, so no entry overwrites another. Names are not unique: 40 and 88 are both ENTER, so a name
// cannot be turned back into its code.
HIDUtils::Names HIDUtils::getHIDUsageNames(const Strings& strings) {
  Names names;
  for (int letter = 0; letter < 26; ++letter) names[4 + letter] = localized(strings, QString(QChar('A' + letter)));
  for (int digit = 1; digit <= 9; ++digit) names[29 + digit] = localized(strings, QString::number(digit));
  names[39] = localized(strings, QStringLiteral("0"));
  for (const UsageKey& entry : kKeys) names[entry.usage] = localized(strings, QString::fromLatin1(entry.key));
  return names;
}

HIDUtils::Names HIDUtils::getAnalyticsNormalizedHIDUsageNames(const Strings& strings) {
  Names names = getHIDUsageNames(strings);
  // Must come after the localized table is filled, as it overwrites entries: 224 changes from the
  // translated Control to ctrl. Left and right modifiers get the same name, and entries that are
  // not modifiers stay as they were.
  for (const UsageKey& entry : kAnalyticsModifiers) names[entry.usage] = QString::fromLatin1(entry.key);
  return names;
}

// Without translations {227, 225} gives "Command + Shift". An empty list, or one with unknown
// codes only, gives an empty text.
QString HIDUtils::getDisplayedKeyCombinationWithModifiers(const Strings& strings,
                                                          const std::vector<std::int32_t>& modifiers) {
  const Names names = getHIDUsageNames(strings);
  QStringList parts;
  for (std::int32_t modifier : modifiers) {
    auto found = names.find(modifier);
    if (found != names.end()) parts << found->second;
  }
  return parts.join(kSeparator);
}

QString HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(const Strings& strings,
                                                                        const std::vector<std::int32_t>& modifiers,
                                                                        std::int32_t key) {
  const Names names = getHIDUsageNames(strings);
  auto found = names.find(key);
  // Without a known key the modifiers are dropped as well, and the text for KeystrokeNone is
  // returned alone.
  if (found == names.end()) return localized(strings, QStringLiteral("KeystrokeNone"));
  QString text;
  for (std::int32_t modifier : modifiers) {
    auto name = names.find(modifier);
    // Each modifier can bring its own trailing separator because the key's name always follows:
    // {224} with key 4 gives "Control + A" when untranslated.
    if (name != names.end()) text += name->second + kSeparator;
  }
  return text + found->second;
}

std::optional<QString> HIDUtils::getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(
    const Strings& strings, const std::vector<std::int32_t>& modifiers, std::int32_t key) {
  const Names names = getAnalyticsNormalizedHIDUsageNames(strings);
  auto found = names.find(key);
  // Unlike the displayed form, an unknown key gives no value here rather than a placeholder text.
  if (found == names.end()) return std::nullopt;
  QString text;
  for (std::int32_t modifier : modifiers) {
    auto name = names.find(modifier);
    if (name != names.end()) text += name->second + kSeparator;
  }
  // Only the key needs lowering, as the fixed modifier names are lower case already: {227, 225}
  // with key 22 gives "super + shift + s" when S is untranslated.
  return text + found->second.toLower();
}
