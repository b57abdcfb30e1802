#pragma once
// Workspaces under sway, through its IPC: the previous or next workspace of the focused
// output ("workspace prev_on_output" / "next_on_output", which the compositor itself
// resolves, so no name of ours goes into a command). sway has no show-desktop state.
// Each call connects, asks and closes.

#include <string>

#include "Platform/desktop/Workspace.h"

namespace desktop {

class SwayWorkspace : public Workspace {
 public:
  // `socket` empty: $SWAYSOCK.
  explicit SwayWorkspace(std::string socket = {}) : socket_(std::move(socket)) {}
  bool toggleShowingDesktop() override { return false; }
  bool switchDesktopBy(int delta) override;

 private:
  std::string socket_;
};

}  // namespace desktop
