#pragma once
// The fixed key chords of tasks and gesture handlers on a Linux desktop, one table keyed
// by task or handler id. Application shortcuts put Control where the Mac has Command
// (copy is Ctrl+C); chords without Command stay as they are (Ctrl+Tab); chords of the
// desktop itself (search, window commands) come from a per-desktop section.
//
// The table is a setting: the user's defaults key "com.corvane.tarsel.LinuxChords" holds
// a dictionary of the same shape as the built-in table, and its entries replace the
// built-in ones:
//   {"default":  {"801": "Ctrl+C", ...},
//    "desktops": {"GNOME": {"45": "Super", ...}, "KDE": {...}}}
// A chord is written as modifiers and at most one key joined by "+": modifiers Ctrl,
// Shift, Alt, Super; a key is a character of the US layout ("C", "5", "[") or a name
// (Tab, Space, Return, Escape, BackSpace, Delete, Home, End, PageUp, PageDown, Left,
// Right, Up, Down, F1-F12). The key of a chord is the key carrying that character on the
// user's layout (the injector corrects it). "None" says the task has no chord there: it
// does nothing (and says so in the log) rather than typing the default's chord, which may
// mean something else on that desktop. The desktop is the first of $XDG_CURRENT_DESKTOP's
// names that has a section ("GNOME", "KDE", "XFCE", "sway"); a desktop section's entry wins
// over "default". Under GNOME the previous and next workspace (602, 603) are the keys the
// user gave GNOME's window manager for them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/plist/Value.h"

struct KeyChord {
  std::optional<std::uint16_t> virtualKey;  // none: the modifiers alone
  std::uint64_t flags = 0;                  // ActionInjector modifier masks

  bool operator==(const KeyChord&) const = default;
  // The modifier keys of the flags as HID usages (224 Control, 225 Shift, 226 Alt,
  // 227 Super), in that order.
  std::vector<std::uint8_t> modifierUsages() const;
};

class LinuxChords {
 public:
  static constexpr const char* kSettingKey = "com.corvane.tarsel.LinuxChords";

  // The built-in table with `setting` (Null for none) over it, for the desktops named in
  // `currentDesktop` (the $XDG_CURRENT_DESKTOP form, "ubuntu:GNOME"). `configured` (id ->
  // chord text) holds what the desktop's own configuration says, over the built-in
  // desktop section and under the user's setting.
  LinuxChords(const plist::Value& setting, std::string_view currentDesktop, const plist::Value& configured = {});

  // The table of a session on `currentDesktop` with `setting` over it, the desktop's own
  // configuration read now (GNOME's workspace keys). The agent's composition makes its
  // table so, from the user's defaults and $XDG_CURRENT_DESKTOP, and hands it down.
  static LinuxChords ofSession(const plist::Value& setting, std::string_view currentDesktop);

  // The chord of a task or handler id; nullopt when the table has none.
  std::optional<KeyChord> chordForId(std::int32_t id) const;

  // "Ctrl+Shift+T" -> chord; nullopt for text that is not a chord.
  static std::optional<KeyChord> parse(std::string_view text);
  // A GTK accelerator ("<Super>Page_Up", "<Control><Alt>Left") as chord text
  // ("Super+PageUp"); nullopt where it names a key the table has no name for.
  static std::optional<std::string> acceleratorText(std::string_view accelerator);
  static plist::Value builtInTable();

 private:
  void addSection(const plist::Value* section);

  std::map<std::int32_t, KeyChord> chords_;
};
