#include "Platform/desktop/SwayWorkspace.h"

#include "Platform/desktop/SwayIpc.h"
#include "Platform/desktop/SwayTree.h"

namespace desktop {

bool SwayWorkspace::switchDesktopBy(int delta) {
  auto ipc = SwayIpc::connect(socket_);
  if (!ipc) return false;
  const auto reply = ipc->request(SwayIpc::kGetWorkspaces);
  if (!reply) return false;
  // sway lists workspaces in its order; the ones of the focused output are the row the
  // user moves along. At either end the request goes nowhere (sway would wrap around).
  const std::vector<sway::WorkspaceState> all = sway::workspaces(*reply);
  std::string output;
  for (const auto& workspace : all)
    if (workspace.focused) output = workspace.output;
  int index = -1, count = 0;
  for (const auto& workspace : all) {
    if (workspace.output != output) continue;
    if (workspace.focused) index = count;
    ++count;
  }
  if (index < 0) return false;
  const int target = index + delta;
  if (delta == 0 || target < 0 || target >= count) return true;
  const char* command = delta < 0 ? "workspace prev_on_output" : "workspace next_on_output";
  for (int step = 0; step < (delta < 0 ? -delta : delta); ++step) {
    const auto answer = ipc->request(SwayIpc::kRunCommand, command);
    if (!answer || !sway::commandsSucceeded(*answer)) return false;
  }
  return true;
}

}  // namespace desktop
