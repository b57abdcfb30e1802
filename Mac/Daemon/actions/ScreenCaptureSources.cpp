#include "Mac/Daemon/actions/ScreenCaptureSources.h"

#include <QGuiApplication>
#include <QScreen>

#include "Mac/Common/OtherAdditions/PathUtils.h"

ScreenCaptureSources ScreenCaptureSources::system() {
  return {[] { return std::chrono::system_clock::now(); },
          [] {
            std::vector<ScreenRect> out;
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
            for (const QScreen* screen : QGuiApplication::screens()) {
              const QRect g = screen->geometry();
              out.push_back({g.x(), g.y(), g.width(), g.height()});
            }
            return out;
          },
          [] { return PathUtils::GetDesktopFolder().string(); }};
}
