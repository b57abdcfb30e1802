#include "Platform/desktop/NotificationsDoNotDisturb.h"

#include <gio/gio.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace desktop {
namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr std::chrono::microseconds kReplyTime = std::chrono::seconds(2);
}  // namespace

NotificationsDoNotDisturb::NotificationsDoNotDisturb(std::string address) : address_(std::move(address)) {}

NotificationsDoNotDisturb::~NotificationsDoNotDisturb() = default;

bool NotificationsDoNotDisturb::toggleInhibition() {
  try {
    if (!connection_) {
      connection_ = address_.empty() ? sdbus::createSessionBusConnection()
                                     : sdbus::createSessionBusConnectionWithAddress(address_);
    }
    auto proxy = sdbus::createProxy(*connection_, kService, kPath);
    if (cookie_) {
      proxy->callMethod("UnInhibit").onInterface(kService).withTimeout(kReplyTime).withArguments(*cookie_);
      cookie_.reset();
      return true;
    }
    std::vector<std::string> capabilities;
    proxy->callMethod("GetCapabilities").onInterface(kService).withTimeout(kReplyTime).storeResultsTo(capabilities);
    if (std::find(capabilities.begin(), capabilities.end(), "inhibitions") == capabilities.end()) return false;
    std::uint32_t cookie = 0;
    proxy->callMethod("Inhibit")
        .onInterface(kService)
        .withTimeout(kReplyTime)
        .withArguments(std::string("com.corvane.manager"), std::string("Do not disturb"),
                       std::map<std::string, sdbus::Variant>{})
        .storeResultsTo(cookie);
    cookie_ = cookie;
    return true;
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "do not disturb: the notification service refused: %s\n", e.what());
    cookie_.reset();
    return false;
  }
}

bool NotificationsDoNotDisturb::toggle() { return toggleInhibition() || toggleGnomeShowBanners(); }

bool toggleGnomeShowBanners() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications", TRUE);
  if (!schema) return false;
  const bool hasKey = g_settings_schema_has_key(schema, "show-banners");
  g_settings_schema_unref(schema);
  if (!hasKey) return false;
  GSettings* settings = g_settings_new("org.gnome.desktop.notifications");
  const bool shown = g_settings_get_boolean(settings, "show-banners");
  const bool written = g_settings_set_boolean(settings, "show-banners", !shown);
  g_settings_sync();
  g_object_unref(settings);
  return written;
}

}  // namespace desktop
