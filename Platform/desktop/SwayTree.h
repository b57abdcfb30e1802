#pragma once
// What sway's replies say, read from their JSON: the focused window of a tree (GET_TREE)
// and the workspaces in sway's order (GET_WORKSPACES). Malformed replies read as nothing.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::sway {

struct FocusedWindow {
  pid_t pid = 0;
  std::string applicationId;  // app_id of a Wayland window
  std::string windowClass;    // window_properties.class of an X11 window
};

// The focused window of the tree; nullopt when the focus is on no window (an empty
// workspace) or the reply is not a tree.
std::optional<FocusedWindow> focusedWindow(std::string_view tree);

struct WorkspaceState {
  std::string output;
  bool focused = false;
};
std::vector<WorkspaceState> workspaces(std::string_view reply);

// True when a RUN_COMMAND reply says every command succeeded.
bool commandsSucceeded(std::string_view reply);

}  // namespace desktop::sway
