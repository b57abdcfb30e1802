#pragma once
// A test's client connection to an X server: finds a top-level window by title, grabs
// what it shows and closes it as a window manager asks. Xlib stays inside the source
// file (its macros clash with Qt and GoogleTest).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prefpane::testing {

struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
  bool operator==(const WindowPicture&) const = default;
};

// Where a window lies on the screen: its inside's top-left corner in root coordinates and
// its size.
struct ScreenPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenPlace&) const = default;
};

class XWindowShot {
 public:
  explicit XWindowShot(const std::string& displayName);
  ~XWindowShot();
  bool connected() const;

  // The viewable window of that title, 0 when there is none.
  unsigned long findViewableWindow(const std::string& title);
  // Where the window lies on the screen; nullopt when it is gone.
  std::optional<ScreenPlace> place(unsigned long window);
  // The part of the window on the screen; empty when it cannot be read.
  WindowPicture grab(unsigned long window);
  // The whole screen as shown (every window on it, popups included), in screen coordinates.
  WindowPicture grabScreen();
  // The window manager's delete request (WM_DELETE_WINDOW), sent straight to the window.
  void close(unsigned long window);
  // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close button
  // does: the window manager handles it after the input it took before (a click it holds
  // for click-to-focus reaches the window first).
  void closeThroughWindowManager(unsigned long window);
  // Whether a window manager runs on the screen (it names its check window on the root).
  bool windowManagerRuns();
  // Asks for the window to be moved and sized (through the window manager, when one runs).
  void moveResize(unsigned long window, int x, int y, int width, int height);
  // Asks the window manager to minimise the window (WM_CHANGE_STATE to IconicState), as its
  // minimise button does.
  void iconify(unsigned long window);
  // The window's state as the window manager set it (WM_STATE): 0 withdrawn, 1 normal,
  // 3 iconic; -1 when it has none.
  int wmState(unsigned long window);
  // Whether the window is the topmost of the clients the window manager stacks
  // (_NET_CLIENT_LIST_STACKING) and the one it made active (_NET_ACTIVE_WINDOW).
  bool onTop(unsigned long window);
  bool active(unsigned long window);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace prefpane::testing
