#include "Mac/Daemon/touch/SystemPreferenceSource.h"

#include <gio/gio.h>

#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/GSettingsSchemas.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/NaturalScrollSetting.h"
#include "Platform/ipc/NotificationCenter.h"

namespace touch {
namespace {

constexpr const char* kMouse = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kTouchpad = "org.gnome.desktop.peripherals.touchpad";

struct KeyMapping {
  const char* systemKey;
  DesktopPreferenceSource::GSettingsKey gsettings;
};
// The other system keys a GNOME desktop keeps an equivalent of.
constexpr KeyMapping kMappings[] = {
    {"com.apple.mouse.tapBehavior", {kTouchpad, "tap-to-click"}},
    {"com.apple.trackpad.scaling", {kTouchpad, "speed"}},
    {"com.apple.scrollwheel.scaling", {kMouse, "speed"}},
};

std::optional<plist::Value> readGSettings(const DesktopPreferenceSource::GSettingsKey& key) {
  if (!gsettingsSchemaHasKey(key.schema, key.key)) return std::nullopt;
  GSettings* settings = g_settings_new(key.schema);
  GVariant* value = g_settings_get_value(settings, key.key);
  std::optional<plist::Value> out;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
    out = plist::Value(static_cast<bool>(g_variant_get_boolean(value)));
  else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
    out = plist::Value(g_variant_get_double(value));
  else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
    out = plist::Value(static_cast<int64_t>(g_variant_get_int32(value)));
  g_variant_unref(value);
  g_object_unref(settings);
  return out;
}

}  // namespace

DesktopPreferenceSource::DesktopPreferenceSource(defaults::UserDefaults& defaults,
                                                 ipc::NotificationCenter* notifications, runloop::RunLoop& loop)
    : defaults_(defaults), notifications_(notifications), loop_(loop) {}

std::optional<DesktopPreferenceSource::GSettingsKey> DesktopPreferenceSource::gsettingsKeyFor(const std::string& key) {
  for (const auto& mapping : kMappings)
    if (key == mapping.systemKey) return mapping.gsettings;
  return std::nullopt;
}

std::optional<plist::Value> DesktopPreferenceSource::read(const std::string& key) {
  if (key == "com.apple.swipescrolldirection") {
    // The desktop's natural scrolling of touch surfaces, from GNOME or KDE.
    if (const auto natural = NaturalScrollSetting::desktop(NaturalScrollSetting::Device::Touchpad)) return plist::Value(*natural);
    return std::nullopt;
  }
  if (key == "com.apple.mouse.swapLeftRightButton") {
    // The desktop's left-handed setting, from GNOME or the X server's button map.
    if (auto setting = LeftHandedSetting::createDesktop(loop_)) return plist::Value(setting->leftHanded());
    return std::nullopt;
  }
  if (const auto gsettings = gsettingsKeyFor(key)) return readGSettings(*gsettings);
  // The page-swipe preference is the agent's own; the others have no desktop equivalent.
  if (key == kCfsKeyAppCurtainSwipe) return defaults_.object(key);
  return std::nullopt;
}

void DesktopPreferenceSource::write(const std::string& key, bool value) {
  defaults_.set(key, plist::Value(value));
  if (notifications_ && key == kCfsKeyAppCurtainSwipe) {
    plist::Dictionary info;
    info.set("value", plist::Value(value));
    notifications_->post(kAppCurtainSwipeDidChangeNotification, "", info);
  }
}

}  // namespace touch
