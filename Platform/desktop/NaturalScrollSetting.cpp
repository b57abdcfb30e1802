#include "Platform/desktop/NaturalScrollSetting.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

#include "Platform/desktop/GSettingsSchemas.h"

namespace {

const char* gnomeSchema(NaturalScrollSetting::Device device) {
  return device == NaturalScrollSetting::Device::Mouse ? "org.gnome.desktop.peripherals.mouse"
                                                       : "org.gnome.desktop.peripherals.touchpad";
}
constexpr const char* kGnomeKey = "natural-scroll";
// A configuration file larger than this is no input settings file.
constexpr std::streamsize kMaxKdeFileSize = 1 << 20;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string userConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return {};
}

bool kdeSession() {
  const char* current = std::getenv("XDG_CURRENT_DESKTOP");
  return current && std::string_view(current).find("KDE") != std::string_view::npos;
}

}  // namespace

std::optional<bool> NaturalScrollSetting::gnome(Device device) {
  const char* schema = gnomeSchema(device);
  if (!gsettingsSchemaHasKey(schema, kGnomeKey)) return std::nullopt;
  GSettings* settings = g_settings_new(schema);
  const bool natural = g_settings_get_boolean(settings, kGnomeKey);
  g_object_unref(settings);
  return natural;
}

std::string NaturalScrollSetting::kdeGroupOf(const InputDevice& own) {
  return "[Libinput][" + std::to_string(own.vendorId) + "][" + std::to_string(own.productId) + "][" + own.name + "]";
}

std::optional<bool> NaturalScrollSetting::kdeFromText(Device device, std::string_view text, const InputDevice* own) {
  if (!own && device == Device::Mouse) return std::nullopt;
  const std::string ownGroup = own ? kdeGroupOf(*own) : std::string();
  bool inGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inGroup = own ? line == ownGroup
                    : line.starts_with("[Libinput]") && line.find("Touchpad") != std::string_view::npos;
      continue;
    }
    if (!inGroup) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "NaturalScroll") continue;
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (value == "true") return true;
    if (value == "false") return false;
  }
  return std::nullopt;
}

std::optional<bool> NaturalScrollSetting::kde(Device device, const std::string& configFolder, const InputDevice* own) {
  const std::string folder = configFolder.empty() ? userConfigFolder() : configFolder;
  if (folder.empty()) return std::nullopt;
  std::ifstream in(folder + "/kcminputrc", std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<size_t>(kMaxKdeFileSize), '\0');
  in.read(text.data(), kMaxKdeFileSize);
  text.resize(static_cast<size_t>(in.gcount()));
  return kdeFromText(device, text, own);
}

std::optional<bool> NaturalScrollSetting::desktop(Device device, const InputDevice* own) {
  if (kdeSession()) {
    if (auto natural = kde(device, {}, own)) return natural;
  }
  if (auto natural = gnome(device)) return natural;
  return kde(device, {}, own);
}
