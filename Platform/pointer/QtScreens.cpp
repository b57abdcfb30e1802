#include "Platform/pointer/QtScreens.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <cmath>
#include <cstdlib>

#include "Platform/pointer/X11Screens.h"

namespace pointing {

QtScreens::QtScreens() : context_(std::make_unique<QObject>()) {
  auto* application = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
  if (application) {
    auto watch = [this](QScreen* screen) {
      QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { refresh(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(application, &QGuiApplication::screenAdded, context_.get(), [this, watch](QScreen* screen) {
      watch(screen);
      refresh();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, context_.get(), [this] { refresh(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { refresh(); });
  }
  refresh();
}

QtScreens::~QtScreens() = default;

std::optional<Position> QtScreens::pointerPosition() { return std::nullopt; }

std::vector<Monitor> QtScreens::monitors() {
  std::lock_guard lock(mutex_);
  return monitors_;
}

void QtScreens::refresh() {
  std::vector<Monitor> monitors;
  if (QGuiApplication::instance()) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect frame = screen->geometry();
      const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
      auto pixels = [ratio](int logical) { return static_cast<std::int64_t>(std::lround(logical * ratio)); };
      monitors.push_back(Monitor{screen == primary, pixels(frame.x()), pixels(frame.y()),
                                 static_cast<std::uint32_t>(pixels(frame.width())),
                                 static_cast<std::uint32_t>(pixels(frame.height()))});
    }
  }
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

std::shared_ptr<Screens> sessionScreens() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return std::make_shared<X11Screens>();
  if (qobject_cast<QGuiApplication*>(QGuiApplication::instance()) &&
      QGuiApplication::platformName() != QLatin1String("offscreen"))
    return std::make_shared<QtScreens>();
  return std::make_shared<X11Screens>();
}

}  // namespace pointing
