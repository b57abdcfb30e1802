#include "Mac/PreferencePane/KeyboardPages/TouchSettingsAnalytics.h"

#include <string>
#include <string_view>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {
namespace {

using corv::QBAnalytics;

struct SwitchEvent {
  std::string_view event;
  void (QBAnalytics::*record)(bool, std::uint32_t, std::uint32_t);
};
constexpr SwitchEvent kSwitchEvents[] = {
    {"trackpad_tap_to_click", &QBAnalytics::trackpadTapToClickEnabledForProductExtended},
    {"trackpad_three_finger_drag", &QBAnalytics::trackpadThreeFingerDragGestureEnabledForProductExtended},
    {"trackpad_scroll_direction_natural", &QBAnalytics::trackpadScrollDirectionChangedForProductExtended},
    {"trackpad_zoom", &QBAnalytics::trackpadPinchToZoomGestureEnabledForProductExtended},
    {"trackpad_smart_zoom", &QBAnalytics::trackpadSmartZoomGestureEnabledForProductExtended},
    {"trackpad_rotate", &QBAnalytics::trackpadRotateGestureEnabledForProductExtended},
    {"trackpad_launchpad", &QBAnalytics::trackpadLaunchpadGestureEnabledForProductExtended},
    {"trackpad_show_desktop", &QBAnalytics::trackpadShowDesktopGestureEnabledForProductExtended},
    {"trackpad_show_notification_center", &QBAnalytics::trackpadShowNotificationCenterGestureEnabledForProductExtended},
    {"trackpad_horizontal_scrolling", &QBAnalytics::trackpadHorizontalScrollingChangedForProductExtended},
    {"trackpad_vertical_scrolling", &QBAnalytics::trackpadVerticalScrollingChangedForProductExtended},
};

struct ValueEvent {
  std::string_view event;
  void (QBAnalytics::*record)(std::uint32_t, std::uint32_t, std::uint32_t);
};
constexpr ValueEvent kValueEvents[] = {
    {"trackpad_secondary_click", &QBAnalytics::trackpadSecondaryClickChangedForProductExtended},
    {"trackpad_lookup", &QBAnalytics::trackpadLookupChangedForProductExtended},
    {"trackpad_pointer_speed", &QBAnalytics::trackpadPointerSpeedChangedForProductExtended},
    {"trackpad_scrolling_speed", &QBAnalytics::trackpadScrollingSpeedChangedForProductExtended},
    {"trackpad_swipe_pages", &QBAnalytics::trackpadSwipePagesGestureChangedForProductExtended},
    {"trackpad_swipe_screens", &QBAnalytics::trackpadSwipeScreensGestureChangedForProductExtended},
    {"trackpad_mission_control", &QBAnalytics::trackpadMissionControlGestureChangedForProductExtended},
    {"trackpad_app_expose", &QBAnalytics::trackpadAppExposeGestureChangedForProductExtended},
};

template <class Row, std::size_t N>
const Row* rowOf(const Row (&table)[N], const char* event) {
  for (const Row& row : table)
    if (event && row.event == event) return &row;
  paneLog("PrefsPane", 0, "analytics: no touch settings event %s", event ? event : "");
  return nullptr;
}

}  // namespace

bool recordTouchSwitch(QBAnalytics* analytics, const char* event, bool on, std::uint32_t modelId,
                       std::uint32_t extendedModelId) {
  const SwitchEvent* row = rowOf(kSwitchEvents, event);
  if (!row) return false;
  WindowAnalytics::record(analytics, std::string(event) + (on ? " true" : " false"),
                          [&](QBAnalytics& analytics) { (analytics.*row->record)(on, modelId, extendedModelId); });
  return true;
}

bool recordTouchValue(QBAnalytics* analytics, const char* event, std::uint32_t value, std::uint32_t modelId,
                      std::uint32_t extendedModelId) {
  const ValueEvent* row = rowOf(kValueEvents, event);
  if (!row) return false;
  WindowAnalytics::record(analytics, std::string(event) + " " + std::to_string(value),
                          [&](QBAnalytics& analytics) { (analytics.*row->record)(value, modelId, extendedModelId); });
  return true;
}

}  // namespace prefpane
