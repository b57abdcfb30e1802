#include "Platform/desktop/NotificationsDoNotDisturb.h"

#include <gio/gio.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "Platform/log/PlatformLog.h"

namespace desktop {
namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kTag = "do not disturb";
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
    if (cookie_) {
      // The inhibition is the granting service's: its end goes there, not to whoever holds
      // the name now.
      auto proxy = sdbus::createProxy(*connection_, inhibitor_, kPath);
      proxy->callMethod("UnInhibit").onInterface(kService).withTimeout(kReplyTime).withArguments(*cookie_);
      cookie_.reset();
      return true;
    }
    const ipc::NameOwner owner = serviceOwner();
    if (owner.uid != ::geteuid()) {
      platform_log::write(platform_log::Level::Warning, kTag,
                          "the owner %s of %s runs as user %u, not as this user: it is not asked to hold notices back",
                          owner.uniqueName.c_str(), kService, static_cast<unsigned>(owner.uid));
      return false;
    }
    auto proxy = sdbus::createProxy(*connection_, owner.uniqueName, kPath);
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
    inhibitor_ = owner.uniqueName;
    return true;
  } catch (const sdbus::Error& e) {
    platform_log::write(platform_log::Level::Warning, kTag, "the notification service refused: %s", e.what());
    cookie_.reset();
    return false;
  }
}

// The service's owner, started by the bus first where it is started on demand; throws
// sdbus::Error when the bus knows no such service.
ipc::NameOwner NotificationsDoNotDisturb::serviceOwner() {
  if (auto owner = ipc::ownerOfName(*connection_, kService)) return *owner;
  std::uint32_t started = 0;
  sdbus::createProxy(*connection_, kBusName, kBusPath)
      ->callMethod("StartServiceByName")
      .onInterface(kBusName)
      .withTimeout(kReplyTime)
      .withArguments(std::string(kService), std::uint32_t(0))
      .storeResultsTo(started);
  if (auto owner = ipc::ownerOfName(*connection_, kService)) return *owner;
  throw sdbus::Error("org.freedesktop.DBus.Error.NameHasNoOwner", std::string(kService) + " has no owner");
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
