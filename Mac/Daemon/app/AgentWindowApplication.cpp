#include "Mac/Daemon/app/AgentWindowApplication.h"

#include <QApplication>
#include <cstdlib>

namespace agent {

const char* AgentWindowApplication::windowPlatform(const char* named, const char* x11Display,
                                                   const char* waylandDisplay) {
  if (named && *named) return named;
  if (x11Display && *x11Display) return "xcb;offscreen";
  if (waylandDisplay && *waylandDisplay) return "wayland;offscreen";
  return "offscreen";
}

AgentWindowApplication::AgentWindowApplication(int& argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM",
           windowPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")), 1);
  application_ = std::make_unique<QApplication>(argc, argv);
  // Notices and prompts come and go: the agent keeps running without any window.
  application_->setQuitOnLastWindowClosed(false);
}

AgentWindowApplication::~AgentWindowApplication() = default;

}  // namespace agent
