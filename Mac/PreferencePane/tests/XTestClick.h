#pragma once
// A pointer click on an X server as a person's would arrive (XTest), at screen
// coordinates. Xlib stays inside the source file (its macros clash with Qt and GoogleTest).

#include <string>

namespace prefpane::testing {

// False when the server cannot be reached or has no XTest.
bool xtestClick(const std::string& displayName, int x, int y);

}  // namespace prefpane::testing
