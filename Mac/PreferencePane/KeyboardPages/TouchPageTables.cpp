#include "Mac/PreferencePane/KeyboardPages/TouchPageTables.h"

#include <algorithm>
#include <string_view>

#include "Mac/PreferencePane/Pages/AgentValues.h"

namespace prefpane::keyboardpages {

namespace {

using A = AnalyticsValue;

// A switch: item 0 on, item 1 off.
TouchChoice onOff(const char* outlet, const char* key, const char* event) {
  return {outlet, {"On", "Off"}, key, {0}, nullptr, {}, 1, {}, 0, event, A::FirstItem};
}

TouchChoice slider(const char* outlet, const char* key, const char* event) {
  return {outlet, {}, key, {}, nullptr, {}, 0, {}, 0, event, A::SliderValue};
}

TouchChoice scrollDirection(const char* event, A value) {
  return {"scrollDirectionIndexOutlet", {"Standard", "Natural"}, "scrollDirectionNatural", {1}, nullptr, {}, 0, {}, 1,
          event, value};
}

// The touch mouse's five gesture popups share one layout; each has its own codes.
TouchChoice touchMouseGesture(const char* outlet, const char* key, const char* valueKey, std::int64_t first,
                              std::int64_t second, std::int64_t lower) {
  return {outlet, {"One-finger double tap", "Two-finger double tap", "Lower click", "Off"}, key, {0, 1, 2}, valueKey,
          {first, second, lower, first}, 3, {{lower, 2}, {second, 1}}, 0, nullptr, A::None};
}

std::vector<TouchPageTable> makeTables() {
  std::vector<TouchPageTable> tables;
  tables.push_back(
      {"XX_B00CController",
       {"POINT & CLICK", "SCROLL & ZOOM", "MORE GESTURES"},
       {0, 5, 10},
       {
           {"tapToClickIndexOutlet", {"Tap with one finger", "Off"}, "tapToClick", {0}, nullptr, {}, 1, {}, 0,
            "trackpad_tap_to_click", A::FirstItem},
           {"secondaryClickIndexOutlet",
            {"Tap or click with 2 fingers", "Click in bottom right corner", "Click in bottom left corner", "Off"},
            "secondaryClick", {0, 1, 2}, "secondaryClickValue", {0, 1, 2, 0}, 3, {{2, 2}, {1, 1}}, 0,
            "trackpad_secondary_click", A::SelectedItem},
           {"lookupIndexOutlet", {"Tap with three fingers", "Double-tap with three fingers", "Off"}, "lookUp", {0, 1},
            "lookupValue", {0, 1, 0}, 2, {{1, 1}}, 0, "trackpad_lookup", A::SelectedItem},
           onOff("threeFingerDragIndexOutlet", "threeFingerDrag", "trackpad_three_finger_drag"),
           slider("pointerSpeedOutlet", "trackingSpeed", "trackpad_pointer_speed"),
           scrollDirection("trackpad_scroll_direction_natural", A::SecondItem),
           onOff("zoomInOrOutIndexOutlet", "zoomInOrOut", "trackpad_zoom"),
           onOff("smartZoomIndexOutlet", "smartZoom", "trackpad_smart_zoom"),
           onOff("rotateIndexOutlet", "rotate", "trackpad_rotate"),
           slider("scrollingSpeedOutlet", "scrollingSpeed", "trackpad_scrolling_speed"),
           {"swipePagesIndexOutlet", {"Scroll left or right with two fingers", "Swipe with three fingers",
                                      "Swipe with two or three fingers", "Off"},
            "swipeBetweenPages", {0, 1, 2}, "swipeBetweenPagesValue", {1, 2, 4, 1}, 3, {{4, 2}, {2, 1}}, 0,
            "trackpad_swipe_pages", A::SelectedItem},
           {"swipeScreensIndexOutlet", {"Swipe left or right with three fingers", "Swipe left or right with four fingers",
                                        "Off"},
            "swipeBetweenApps", {0, 1}, "swipeBetweenAppsValue", {2, 3, 2}, 2, {{3, 1}}, 0, "trackpad_swipe_screens",
            A::SelectedItem},
           {"missionControlIndexOutlet", {"Swipe up with three fingers", "Swipe up with four fingers", "Off"},
            "missionControl", {0, 1}, "missionControlValue", {0, 1, 0}, 2, {{1, 1}}, 0, "trackpad_mission_control",
            A::SelectedItem},
           {"appExposeIndexOutlet", {"Swipe down with three fingers", "Swipe down with four fingers", "Off"},
            "appExpose", {0, 1}, "appExposeValue", {0, 1, 0}, 2, {{1, 1}}, 0, "trackpad_app_expose", A::SelectedItem},
           onOff("launchpadIndexOutlet", "launchpad", "trackpad_launchpad"),
           onOff("showDesktopIndexOutlet", "showDesktop", "trackpad_show_desktop"),
           onOff("notificationCenterIndexOutlet", "showNotifications", "trackpad_show_notification_center"),
       },
       {"tapToClick", "secondaryClick", "secondaryClickValue", "lookUp", "lookupValue", "threeFingerDrag",
        "trackingSpeed", "scrollDirectionNatural", "zoomInOrOut", "smartZoom", "rotate", "scrollingSpeed",
        "swipeBetweenPages", "swipeBetweenPagesValue", "swipeBetweenApps", "swipeBetweenAppsValue", "missionControl",
        "missionControlValue", "appExpose", "appExposeValue", "launchpad", "showDesktop", "showNotifications"},
       {
           {1, 1, "tapToClick", 0, {{1, 1, 1}, {0, 3, 3}}},
           {1, 2, "secondaryClickValue", 0, {{0, 5, 5}, {1, 7, 7}, {2, 9, 9}, {3, 5, 5}}},
           {1, 3, "lookupValue", 0, {{0, 39, 39}, {1, 10, 10}}},
           {1, 4, nullptr, 12, {}},
           {2, 1, "scrollDirectionNatural", 0, {{1, 13, 13}, {0, 14, 14}}},
           {2, 2, nullptr, 16, {}},
           {2, 3, nullptr, 17, {}},
           {2, 4, nullptr, 19, {}},
           {3, 1, "swipeBetweenPagesValue", 0, {{1, 20, 21}, {2, 22, 22}, {4, 23, 24}}},
           {3, 2, "swipeBetweenAppsValue", 0, {{2, 25, 26}, {3, 27, 28}}},
           {3, 3, "missionControlValue", 0, {{0, 29, 29}, {1, 30, 30}}},
           {3, 4, "appExposeValue", 0, {{0, 31, 31}, {1, 32, 32}}},
           {3, 5, nullptr, 33, {}},
           {3, 6, nullptr, 34, {}},
           {3, 7, nullptr, 35, {}},
       },
       "gestures_LegacyTrackpadA", "b00c_video"});
  tables.push_back(
      {"XX_B00DController",
       {"POINT & CLICK", "MORE GESTURES"},
       {0, 5},
       {
           scrollDirection("naturalscrolldirection", A::SecondItem),
           {"secondaryClickIndexOutlet", {"Click on the right side", "Click with two fingers", "Off"}, "secondaryClick",
            {0, 1}, "secondaryClickValue", {5, 4, 5}, 2, {{4, 1}}, 0, nullptr, A::None},
           {"middleClickIndexOutlet", {"Click in the middle", "Off"}, "middleClick", {0}, nullptr, {}, 1, {}, 0, nullptr,
            A::None},
           slider("pointerSpeedOutlet", "trackingSpeed", nullptr),
           slider("scrollingSpeedOutlet", "scrollingSpeed", "speed"),
           {"swipePagesIndexOutlet", {"Swipe with one finger", "Swipe with two fingers", "Swipe with one or two fingers",
                                      "Off"},
            "swipeBetweenPages", {0, 1, 2}, "swipeBetweenPagesValue", {0, 1, 3, 0}, 3, {{3, 2}, {1, 1}}, 0, nullptr,
            A::None},
           {"swipeScreensIndexOutlet", {"Swipe with two fingers", "Off"}, "swipeBetweenApps", {0},
            "swipeBetweenAppsValue", {1, 1}, 1, {}, 0, nullptr, A::None},
           touchMouseGesture("smartZoomIndexOutlet", "smartZoom", "smartZoomValue", 0, 1, 3),
           touchMouseGesture("missionControlIndexOutlet", "missionControl", "missionControlValue", 2, 3, 5),
           touchMouseGesture("appExposeIndexOutlet", "appExpose", "appExposeValue", 2, 3, 4),
           touchMouseGesture("launchpadIndexOutlet", "launchpad", "launchpadValue", 1, 2, 3),
           touchMouseGesture("lookupIndexOutlet", "lookUp", "lookupValue", 2, 3, 4),
       },
       {"scrollDirectionNatural", "secondaryClick", "secondaryClickValue", "middleClick", "trackingSpeed",
        "scrollingSpeed", "swipeBetweenPages", "swipeBetweenPagesValue", "swipeBetweenApps", "swipeBetweenAppsValue",
        "smartZoom", "missionControl", "appExpose", "launchpad", "lookUp", "smartZoomValue", "missionControlValue",
        "appExposeValue", "launchpadValue", "lookupValue"},
       {
           {1, 1, "scrollDirectionNatural", 0, {{1, 0, 0}, {0, 1, 1}}},
           {1, 2, "secondaryClickValue", 0, {{5, 2, 2}, {4, 3, 3}}},
           {1, 3, nullptr, 4, {}},
           {2, 1, "swipeBetweenPagesValue", 0, {{0, 5, 6}, {1, 7, 8}, {3, 9, 10}}},
           {2, 2, "scrollDirectionNatural", 0, {{1, 11, 11}, {0, 12, 12}}},
           {2, 3, "smartZoomValue", 0, {{0, 13, 13}, {1, 14, 14}, {3, 15, 15}}},
           {2, 4, "missionControlValue", 0, {{2, 16, 16}, {3, 17, 17}, {5, 18, 18}}},
           {2, 5, "appExposeValue", 0, {{2, 19, 19}, {3, 20, 20}, {4, 21, 21}}},
           {2, 6, "launchpadValue", 0, {{1, 22, 22}, {2, 23, 23}, {3, 24, 24}}},
           {2, 7, "lookupValue", 0, {{2, 25, 25}, {3, 26, 26}, {4, 27, 27}}},
       },
       "gestures_LegacyTouchMouseB", "b00d_video"});
  return tables;
}

}  // namespace

const std::vector<TouchChoice>& keyboardTouchpadChoices() {
  static const std::vector<TouchChoice> choices{
      scrollDirection("trackpad_scroll_direction_natural", A::SecondItem),
      onOff("horizontalScrollingIndexOutlet", "6501Scroll2FingerHoriz", "trackpad_horizontal_scrolling"),
      onOff("verticalScrollingIndexOutlet", "6501Scroll2FingerVert", "trackpad_vertical_scrolling"),
      onOff("tapToClickIndexOutlet", "6501TapGestures", "trackpad_tap_to_click"),
  };
  return choices;
}

int itemForStored(const TouchChoice& choice, const plist::Dictionary& settings) {
  if (!agentvalues::flag(settings.get(choice.flagKey)).value_or(false)) return choice.offItem;
  if (!choice.valueKey) return choice.otherItem;
  const std::int64_t value = agentvalues::integer(settings.get(choice.valueKey)).value_or(0);
  for (const auto& [stored, shown] : choice.itemOfValue)
    if (stored == value) return shown;
  return choice.otherItem;
}

bool itemIsOn(const TouchChoice& choice, int item) {
  return std::find(choice.onItems.begin(), choice.onItems.end(), item) != choice.onItems.end();
}

const TouchPageTable* touchPageTableNamed(const char* className) {
  static const std::vector<TouchPageTable> tables = makeTables();
  for (const TouchPageTable& table : tables)
    if (std::string_view(className) == table.className) return &table;
  return nullptr;
}

}  // namespace prefpane::keyboardpages
