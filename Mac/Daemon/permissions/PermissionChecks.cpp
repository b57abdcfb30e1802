/*
 * Answers three questions about the system from files and environment variables alone: whether
 * device nodes can be read, where the autostart folder lies, and what a Desktop Entry's switches
 * say; no state is kept between calls.
 */
#include "Mac/Daemon/permissions/PermissionChecks.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>

namespace agent {

int inputMonitoringStateOfDevices(const std::vector<hid::DeviceInfo>& devices, std::uint16_t vendorId) {
  bool found = false;
  for (const hid::DeviceInfo& device : devices) {
    if (device.vendorId != vendorId || device.devnode.empty()) continue;
    found = true;
    if (::access(device.devnode.c_str(), R_OK) != 0) return 1;
  }
  return found ? 0 : 2;
}

std::filesystem::path userAutostartFolder() {
  // A relative XDG_CONFIG_HOME is ignored and HOME is tried next; with neither, the path is empty,
  // which autostartEntrySwitchedOff answers with false.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / "autostart";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config/autostart";
  return {};
}

bool autostartEntrySwitchedOff(const std::filesystem::path& folder, const std::string& entryName) {
  if (folder.empty()) return false;
  const std::string file = (folder / entryName).string();
  GKeyFile* entry = g_key_file_new();
  bool off = false;
  if (g_key_file_load_from_file(entry, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    GError* error = nullptr;
    const bool hidden = g_key_file_get_boolean(entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN, &error);
    if (error) g_clear_error(&error);
    bool enabled = true;
    if (g_key_file_has_key(entry, G_KEY_FILE_DESKTOP_GROUP, "X-GNOME-Autostart-enabled", nullptr)) {
      enabled = g_key_file_get_boolean(entry, G_KEY_FILE_DESKTOP_GROUP, "X-GNOME-Autostart-enabled", &error);
      // An unparsable value counts as enabled: g_key_file_get_boolean returns FALSE on error,
      // which would otherwise read as switched off.
      if (error) {
        enabled = true;
        g_clear_error(&error);
      }
    }
    off = hidden || !enabled;
  }
  g_key_file_free(entry);
  return off;
}

}  // namespace agent
