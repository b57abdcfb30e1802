#pragma once
// Whether Adobe Photoshop owns the window under the mouse pointer. On Linux the pointer
// and the windows are the X server's (X11, or XWayland for X11 clients); a Wayland
// session gives no application the window under the pointer, so the answer is NO there.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace corv {

// The process that owns the topmost window under the pointer (its _NET_WM_PID); nullopt
// without an X display, over the bare root window or for a window that names no process.
// display: nullptr for $DISPLAY.
std::optional<pid_t> processOwningWindowUnderPointer(const char* display = nullptr);

// The executable path of a process; for a Windows program run by Wine, the Windows
// program's own path (its first argument). nullopt when it cannot be read.
std::optional<std::string> executablePathOfProcess(pid_t pid, const std::filesystem::path& proc = "/proc");

}  // namespace corv

namespace PhotoshopAdditions {

bool isPhotoshopUnderMouseCursor(const char* display = nullptr);

}  // namespace PhotoshopAdditions
