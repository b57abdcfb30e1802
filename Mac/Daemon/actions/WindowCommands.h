#pragma once
// Commands to the active window of an X11 desktop, through the window manager's EWMH
// protocol: minimize (WM_CHANGE_STATE to iconic), and toggling full screen or maximized
// (_NET_WM_STATE). Each answers false when there is no X display, no active window or
// the request could not be sent; callers then use the desktop's chord.

#include <functional>

enum class WindowCommand { Minimize, ToggleFullScreen, ToggleMaximized };

// Sends the command on the display named by $DISPLAY.
bool performWindowCommand(WindowCommand command);
// Sends the command on a given display name (tests use their own X server).
bool performWindowCommandOnDisplay(WindowCommand command, const char* displayName);

// Replaces how commands are performed (tests); an empty function restores X11.
void setWindowCommandPerformer(std::function<bool(WindowCommand)> performer);
