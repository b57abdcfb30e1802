#pragma once
// The user's keyboard layout through xkbcommon: the X server's keymap and active group
// when an X server is reachable (followed as the user switches layouts), else the
// system's rule names (RMLVO) from /etc/default/keyboard, else xkbcommon's defaults.
// The level-1 character of every key is kept in a table that is rebuilt only when the
// keymap or the group changes.

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/input/KeyboardLayout.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace input {

struct RuleNames {
  std::string rules, model, layout, variant, options;  // empty: xkbcommon's default
};

// The rule names of a file in the form of /etc/default/keyboard (XKBMODEL="pc105", ...).
// An unreadable file gives empty names.
RuleNames readKeyboardFile(const std::string& path);

class XkbLayout final : public KeyboardLayout {
 public:
  ~XkbLayout() override;

  // A keymap compiled from rule names; null when they name no valid keymap.
  static std::unique_ptr<XkbLayout> fromNames(const RuleNames& names);
  // The keymap and group of the X server's core keyboard; null without X server.
  // `display` null: $DISPLAY.
  static std::unique_ptr<XkbLayout> fromX11(const char* display = nullptr);
  // The X server's, else the names of `keyboardFile`, else the defaults.
  static std::unique_ptr<XkbLayout> system(const std::string& keyboardFile = "/etc/default/keyboard");

  std::shared_ptr<const LevelOneCharacters> levelOneCharacters() override;

  // The active group's index (0 for a layout from rule names).
  unsigned activeGroup();

  struct X11Link;

 private:
  XkbLayout();
  bool adopt(xkb_keymap* keymap, xkb_state* state);  // takes both
  void refreshFromX11();                               // under mutex_
  void rebuildTable();                                 // under mutex_

  std::mutex mutex_;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::unique_ptr<X11Link> x11_;
  std::shared_ptr<const LevelOneCharacters> characters_;
  unsigned group_ = 0;
};

}  // namespace input
