/*
 * Starts xdg-open on a detached thread that works on its own copy of the address, so the caller
 * returns at once and the finished child is still reaped.
 */
#include "Mac/Daemon/app/OpenWithDesktop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/desktop/ChildStart.h"

namespace agent {

void openWithDesktop(const std::string& url) {
  std::thread([url] {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (desktop::startChild(pid, argv, {.searchPath = true}) == 0)
      waitpid(pid, nullptr, 0);
    else
      APP_LOG(1, "xdg-open could not be started for the support article");
  }).detach();
}

}  // namespace agent
