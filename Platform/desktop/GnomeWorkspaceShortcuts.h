#pragma once
// The keys GNOME's window manager switches to the previous and next workspace by, as the
// user configured them (org.gnome.desktop.wm.keybindings "switch-to-workspace-left" and
// "switch-to-workspace-right"), in GTK's accelerator form ("<Super>Page_Up"). GNOME Shell
// offers no other way for a program to switch workspaces under Wayland.

#include <optional>
#include <string>

namespace desktop {

struct GnomeWorkspaceShortcuts {
  // The first accelerator of each binding; empty where the user took the binding away.
  std::string previous;
  std::string next;
};

// nullopt where GNOME's window manager settings are not installed.
std::optional<GnomeWorkspaceShortcuts> gnomeWorkspaceShortcuts();

}  // namespace desktop
