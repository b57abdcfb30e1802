#pragma once
// A pointer click on an X server as a person's would arrive (XTest), at screen
// coordinates, and a key typed the same way. Xlib stays inside the source file (its
// macros clash with Qt and GoogleTest).

#include <string>

namespace prefpane::testing {

// False when the server cannot be reached or has no XTest.
bool xtestClick(const std::string& displayName, int x, int y);
// A press and release of the key of an X keysym name ("Escape", "Return"), to the window
// that has the keyboard focus.
bool xtestKey(const std::string& displayName, const std::string& keysymName);

}  // namespace prefpane::testing
