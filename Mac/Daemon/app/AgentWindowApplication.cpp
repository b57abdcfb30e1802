#include "Mac/Daemon/app/AgentWindowApplication.h"

#include <QApplication>
#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace agent {

namespace {
// Qt's own messages (a platform that cannot raise a window, ...) are lines of the agent's
// log like every other, not bare text on its standard error.
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  int level = 3;
  if (type == QtInfoMsg) level = 2;
  if (type == QtWarningMsg) level = 1;
  if (type == QtCriticalMsg || type == QtFatalMsg) level = 0;
  corv::trace("Qt", level, "%s", message.toUtf8().constData());
}
}  // namespace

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
  qInstallMessageHandler(logQtMessage);
  application_ = std::make_unique<QApplication>(argc, argv);
  // Notices and prompts come and go: the agent keeps running without any window.
  application_->setQuitOnLastWindowClosed(false);
}

AgentWindowApplication::~AgentWindowApplication() = default;

}  // namespace agent
