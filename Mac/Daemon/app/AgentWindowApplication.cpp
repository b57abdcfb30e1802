#include "Mac/Daemon/app/AgentWindowApplication.h"

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/desktop/X11DisplayRelay.h"

namespace agent {

namespace {
std::atomic<const desktop::X11DisplayRelay*> windowsRelay{nullptr};

// Once the display is gone the relay answers each request of Qt's with an error, which Qt
// reports one by one: the relay's one line says it all.
bool answeredByTheRelayAlone(const QString& message) {
  const desktop::X11DisplayRelay* relay = windowsRelay.load();
  return relay && relay->serverGone() && message.contains(QLatin1String("XCB error"));
}

// Qt's own messages (a platform that cannot raise a window, ...) are lines of the agent's
// log like every other, not bare text on its standard error.
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (answeredByTheRelayAlone(message)) return;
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
  const std::string platform =
      windowPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  qInstallMessageHandler(logQtMessage);
  // Qt's X11 platform ends the process when its connection breaks: Qt connects to the
  // relay, everything else of the agent (and the programs it starts) to the display itself.
  const char* environmentDisplay = std::getenv("DISPLAY");
  const std::string display = environmentDisplay ? environmentDisplay : "";
  if (platform.compare(0, 3, "xcb") == 0 && !display.empty()) {
    std::string error;
    relay_ = desktop::X11DisplayRelay::start(display, "the agent's windows", &error);
    if (!relay_) {
      corv::trace("Qt", 1, "The agent's windows use %s without a relay (%s): the agent ends if it goes away",
                  display.c_str(), error.c_str());
    }
  }
  if (relay_) {
    windowsRelay = relay_.get();
    ::setenv("DISPLAY", relay_->name().c_str(), 1);
  }
  application_ = std::make_unique<QApplication>(argc, argv);
  if (relay_) ::setenv("DISPLAY", display.c_str(), 1);
  // Notices and prompts come and go: the agent keeps running without any window.
  application_->setQuitOnLastWindowClosed(false);
}

AgentWindowApplication::~AgentWindowApplication() {
  application_.reset();
  windowsRelay = nullptr;
}

}  // namespace agent
