#pragma once
// A pointer click, a pointer move and a key press on an X server as a person's would
// arrive (XTest), at screen coordinates. Xlib stays inside the source file (its macros clash with Qt and GoogleTest).

#include <string>
#include <vector>

namespace prefpane::testing {

// False when the server cannot be reached or has no XTest.
bool xtestClick(const std::string& displayName, int x, int y);
// A click of the right button there: what opens a context menu.
bool xtestRightClick(const std::string& displayName, int x, int y);
// The pointer moved there (a hover), without a click.
bool xtestMove(const std::string& displayName, int x, int y);
// The left button pressed at (x, y), the pointer moved in small steps to (toX, toY) and the
// button released there: a drag.
bool xtestDrag(const std::string& displayName, int x, int y, int toX, int toY);
// The left button pressed (or released) where the pointer is: a drag held over several
// moves, for a window manager that follows each move before the next.
bool xtestLeftButton(const std::string& displayName, bool pressed);
// The wheel turned by `steps` notches at screen coordinates: down for positive steps, up
// for negative ones.
bool xtestWheel(const std::string& displayName, int x, int y, int steps);
// A press and release of the key of that keysym name ("Escape", "Return", "a", ...).
bool xtestKey(const std::string& displayName, const std::string& keysymName);
// The keys pressed in order, held together, then released last first (a chord: "Control_L",
// "Shift_L", "k").
bool xtestChord(const std::string& displayName, const std::vector<std::string>& keysymNames);

}  // namespace prefpane::testing
