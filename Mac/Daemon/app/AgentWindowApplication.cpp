#include "Mac/Daemon/app/AgentWindowApplication.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mac/Common/Gui/ToolkitTranslations.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/desktop/X11DisplayRelay.h"
#include "Platform/runloop/QtMainLoop.h"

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

AgentWindowApplication::AgentWindowApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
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
    display_ = display;
    windowsRelay = relay_.get();
    ::setenv("DISPLAY", relay_->name().c_str(), 1);
  }
  application_ = std::make_unique<QApplication>(argc, argv);
  speakTheSessionsLanguage();
  if (relay_) ::setenv("DISPLAY", display.c_str(), 1);
  // Notices and prompts come and go: the agent keeps running without any window.
  application_->setQuitOnLastWindowClosed(false);
}

// The toolkit's own words in its windows (a prompt's context menu) in the language of the
// agent's texts.
void AgentWindowApplication::speakTheSessionsLanguage() {
  const corv::Locale locale = corv::Locale::current();
  if (!corv::ToolkitTranslations::install(*application_, locale))
    corv::trace("Qt", 3, "No toolkit translations for %s: its own words stay English", locale.identifier().c_str());
}

void AgentWindowApplication::followDisplay(runloop::QtMainLoop& loop, runloop::Duration interval) {
  if (!relay_) return;
  follower_ = loop.addTimer(interval, [this, &loop] {
    if (replacing_) return;
    const bool lost = relay_->serverGone();
    // The lost display when a server answers there again, else the one the session named.
    std::vector<std::string> candidates;
    if (lost) candidates.push_back(display_);
    if (announced_ && *announced_ != display_) candidates.push_back(*announced_);
    // A display still served is left once for each display named.
    if (!lost) announced_.reset();
    for (const std::string& display : candidates) {
      // A relay starts only where a server answers.
      std::string error;
      std::unique_ptr<desktop::X11DisplayRelay> next =
          desktop::X11DisplayRelay::start(display, "the agent's windows", &error);
      if (!next) continue;
      replacing_ = true;
      announced_.reset();
      auto held = std::make_shared<std::unique_ptr<desktop::X11DisplayRelay>>(std::move(next));
      loop.replaceApplication([this, held, display] {
        display_ = display;
        reopenThrough(std::move(*held));
        replacing_ = false;
      });
      return;
    }
    if (lost && askForDisplay_) askForDisplay_();
  }, interval);
}

void AgentWindowApplication::displayNamed(const std::string& display) {
  if (relay_ && !display.empty()) announced_ = display;
}

void AgentWindowApplication::askForDisplayWith(std::function<void()> ask) { askForDisplay_ = std::move(ask); }

// Between two runs of Qt's loop. The application's windows outlive it: it takes down only
// their connections to the lost server, and the next one shows them again.
void AgentWindowApplication::reopenThrough(std::unique_ptr<desktop::X11DisplayRelay> next) {
  std::vector<QPointer<QWidget>> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) shown.emplace_back(window);
  application_.reset();
  windowsRelay = next.get();
  relay_ = std::move(next);  // the old relay goes after the connection it served
  ::setenv("DISPLAY", relay_->name().c_str(), 1);
  application_ = std::make_unique<QApplication>(argc_, argv_);
  speakTheSessionsLanguage();
  ::setenv("DISPLAY", display_.c_str(), 1);
  // Qt's X11 platform has put its process-ending handlers in place again.
  desktop::X11Display::keepHandlersReturning();
  application_->setQuitOnLastWindowClosed(false);
  // Qt still counts them shown: hidden first, they are shown anew.
  for (const QPointer<QWidget>& window : shown) {
    if (!window) continue;
    window->hide();
    window->show();
  }
  corv::trace("Qt", 2, "The agent's windows open on the X server of %s again", display_.c_str());
}

AgentWindowApplication::~AgentWindowApplication() {
  if (follower_) follower_->cancel();
  application_.reset();
  windowsRelay = nullptr;
}

}  // namespace agent
