#include "Platform/desktop/GnomeWorkspaceShortcuts.h"

#include "Platform/desktop/GSettingsSchemas.h"

namespace desktop {

namespace {
constexpr const char* kSchema = "org.gnome.desktop.wm.keybindings";
}

std::optional<GnomeWorkspaceShortcuts> gnomeWorkspaceShortcuts() {
  const auto previous = gsettingsStrings(kSchema, "switch-to-workspace-left");
  const auto next = gsettingsStrings(kSchema, "switch-to-workspace-right");
  if (!previous || !next) return std::nullopt;
  return GnomeWorkspaceShortcuts{previous->empty() ? std::string() : previous->front(),
                                 next->empty() ? std::string() : next->front()};
}

}  // namespace desktop
