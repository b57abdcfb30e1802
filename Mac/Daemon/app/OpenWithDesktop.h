#pragma once
// Opens a web address with the desktop's handler (xdg-open, its argument as one word, no
// shell); the child is waited for off the main loop.
// May call: the system's process spawning and the agent's log.

#include <string>

namespace agent {

void openWithDesktop(const std::string& url);

}  // namespace agent
