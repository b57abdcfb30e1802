#pragma once
// Commands to the active window of an X11 desktop, through the window manager's EWMH
// protocol: minimize (WM_CHANGE_STATE to iconic), and toggling full screen or maximized
// (_NET_WM_STATE). Each answers false when there is no X display, no active window or
// the request could not be sent; callers then use the desktop's chord. The agent's
// composition names the window manager of the session's display (in the actions'
// platform); a test hands its own.

#include <string>
#include <utility>

enum class WindowCommand { Minimize, ToggleFullScreen, ToggleMaximized };

// Where the window commands go.
class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  // Whether the command was sent.
  virtual bool perform(WindowCommand command) = 0;
};

// The window manager of one X display, connected for each command.
class X11WindowCommands final : public WindowCommands {
 public:
  // An empty name: no display, every command answers false.
  explicit X11WindowCommands(std::string displayName) : displayName_(std::move(displayName)) {}
  bool perform(WindowCommand command) override;

 private:
  const std::string displayName_;
};

// Sends the command on a given display name (tests use their own X server).
bool performWindowCommandOnDisplay(WindowCommand command, const char* displayName);
