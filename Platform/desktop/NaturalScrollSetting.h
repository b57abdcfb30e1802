#pragma once
// The desktop's natural-scrolling setting for touch surfaces (content follows the
// fingers). Sources, the first that has one wins; on a KDE session (XDG_CURRENT_DESKTOP
// names KDE) KDE's comes first:
//   GNOME: org.gnome.desktop.peripherals.touchpad "natural-scroll", through GSettings,
//          where its schema is installed;
//   KDE:   "NaturalScroll" of a touchpad's group ("[Libinput]...[... Touchpad]") in
//          kcminputrc of the configuration folder ($XDG_CONFIG_HOME, else ~/.config).
// None where no desktop keeps one: the caller's stored default applies.

#include <optional>
#include <string>
#include <string_view>

class NaturalScrollSetting {
 public:
  // The desktop's setting now.
  static std::optional<bool> desktop();
  static std::optional<bool> gnome();
  // From kcminputrc in `configFolder` (empty: the user's configuration folder).
  static std::optional<bool> kde(const std::string& configFolder = {});
  // From the text of a kcminputrc: the first touchpad group's "NaturalScroll".
  static std::optional<bool> kdeFromText(std::string_view kcminputrc);
};
