#pragma once
// The desktop's natural-scrolling setting (content follows the fingers or the wheel), kept
// apart for mice and for touchpads. Sources, the first that has one wins; on a KDE session
// (XDG_CURRENT_DESKTOP names KDE) KDE's comes first:
//   GNOME: "natural-scroll" of org.gnome.desktop.peripherals.mouse or .touchpad, through
//          GSettings, where its schema is installed;
//   KDE:   "NaturalScroll" of a device's group in kcminputrc of the configuration folder
//          ($XDG_CONFIG_HOME, else ~/.config). KDE keeps the setting per input device, in a
//          group named by its ids (decimal) and its name: "[Libinput][1133][49291][Made-up
//          Mouse]". A device that names itself gets its own group's value alone; a touchpad
//          that does not gets the first touchpad's group ("[Libinput]...[... Touchpad]"). A
//          mouse that does not name itself has no KDE value: another mouse's is not its own.
// None where no desktop keeps one: the caller's stored default applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NaturalScrollSetting {
 public:
  enum class Device { Mouse, Touchpad };
  // One input device as the desktop knows it: the kernel's name of it and its USB ids.
  struct InputDevice {
    std::string name;
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
  };

  // The desktop's setting now for the kind of device, or for `own` where the desktop keeps
  // one per device (nullptr: the kind's).
  static std::optional<bool> desktop(Device device, const InputDevice* own = nullptr);
  static std::optional<bool> gnome(Device device);
  // From kcminputrc in `configFolder` (empty: the user's configuration folder).
  static std::optional<bool> kde(Device device, const std::string& configFolder = {}, const InputDevice* own = nullptr);
  // From the text of a kcminputrc: "NaturalScroll" of own's group, or (no `own`) of the
  // first touchpad's group for touchpads.
  static std::optional<bool> kdeFromText(Device device, std::string_view kcminputrc, const InputDevice* own = nullptr);
  // The name of own's group: "[Libinput][vendor][product][name]".
  static std::string kdeGroupOf(const InputDevice& own);
};
