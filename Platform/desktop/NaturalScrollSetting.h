#pragma once
// The desktop's natural-scrolling setting (content follows the fingers or the wheel), kept
// apart for mice and for touchpads. Sources, the first that has one wins; on a KDE session
// (XDG_CURRENT_DESKTOP names KDE) KDE's comes first:
//   GNOME: "natural-scroll" of org.gnome.desktop.peripherals.mouse or .touchpad, through
//          GSettings, where its schema is installed;
//   KDE:   "NaturalScroll" of a device's group in kcminputrc of the configuration folder
//          ($XDG_CONFIG_HOME, else ~/.config): a touchpad's group ("[Libinput]...[... Touchpad]")
//          for touchpads, any other "[Libinput]..." group for mice.
// None where no desktop keeps one: the caller's stored default applies.

#include <optional>
#include <string>
#include <string_view>

class NaturalScrollSetting {
 public:
  enum class Device { Mouse, Touchpad };

  // The desktop's setting for the kind of device now.
  static std::optional<bool> desktop(Device device);
  static std::optional<bool> gnome(Device device);
  // From kcminputrc in `configFolder` (empty: the user's configuration folder).
  static std::optional<bool> kde(Device device, const std::string& configFolder = {});
  // From the text of a kcminputrc: the first group's "NaturalScroll" of the kind of device.
  static std::optional<bool> kdeFromText(Device device, std::string_view kcminputrc);
};
