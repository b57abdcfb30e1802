/*
 * Looks up the picture and the window layout of a notice by its title in one constant table. Both
 * public functions go through rowOf(), so a title is known to both or to neither. The views they
 * return point to string literals and stay valid for the whole run.
 */
#include "Mac/Daemon/notices/NoticeTitles.h"

namespace agent::notice_titles {

namespace {

struct TitleRow {
  std::string_view title;
  std::string_view image;  // empty: the title has no picture
  std::string_view layout;
};

constexpr std::string_view kWindow = "NotificationWindow";
constexpr std::string_view kPictureOnly = "NotificationPictureOnlyWindow";

// Some picture names carry an extension and some do not; they are returned as they stand, so the
// code that loads them has to handle both.
constexpr TitleRow kTitles[] = {
    {"Square_CapsLockOn", "caps_lock_on.png", kPictureOnly},
    {"Square_CapsLockOff", "caps_lock_off.png", kPictureOnly},
    {"Square_BatteryWarning", "", "NotificationBatteryWarningWindow"},
    {"Square_BacklightLvl0", "brightness_0.png", kPictureOnly},
    {"Square_BacklightLvl25", "brightness_25.png", kPictureOnly},
    {"Square_BacklightLvl50", "brightness_50.png", kPictureOnly},
    {"Square_BacklightLvl75", "brightness_75.png", kPictureOnly},
    {"Square_BacklightLvl100", "brightness_100.png", kPictureOnly},
    {"Square_BacklightWarn1", "brightness_too_much_sun.png", kPictureOnly},
    {"Square_BacklightWarn2", "brightness_battery_too_low.png", kPictureOnly},
    {"BacklighLevel_0", "backlight_level0", kWindow},
    {"BacklighLevel_1", "backlight_level1", kWindow},
    {"BacklighLevel_2", "backlight_level2", kWindow},
    {"BacklighLevel_3", "backlight_level3", kWindow},
    {"BacklighLevel_4", "backlight_level4", kWindow},
    {"BacklighLevel_5", "backlight_level5", kWindow},
    {"BacklighLevel_6", "backlight_level6", kWindow},
    {"BacklighLevel_7", "backlight_level7", kWindow},
    {"QuenbyBatteryWarning", "battery_low_icon", kWindow},
    {"Square_FnLockOn", "fn_lock", kWindow},
    {"Square_FnLockOff", "fn_unlock", kWindow},
    {"Square_MuteMicrophoneOff", "mutemicoverlay", "NotificationWindowSlide"},
};

// Compares the whole title, case included, so a bare prefix such as "BacklighLevel_" finds
// nothing. Null means an unknown title.
const TitleRow* rowOf(std::string_view title) {
  for (const TitleRow& row : kTitles)
    if (row.title == title) return &row;
  return nullptr;
}

}  // namespace

std::optional<std::string_view> imageName(std::string_view title) {
  const TitleRow* row = rowOf(title);
  // An unknown title and a row without a picture look the same to the caller.
  if (!row || row->image.empty()) return std::nullopt;
  return row->image;
}

std::optional<std::string_view> layoutName(std::string_view title) {
  const TitleRow* row = rowOf(title);
  // Each row has a layout, so here none can only mean an unknown title.
  if (!row) return std::nullopt;
  return row->layout;
}

}  // namespace agent::notice_titles
