#include "Mac/Daemon/actions/ScreenCaptureSources.h"

#include <QGuiApplication>
#include <QScreen>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Platform/defaults/UserDefaults.h"

ScreenCaptureSources ScreenCaptureSources::system(const defaults::UserDefaults& userDefaults) {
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
          [] { return PathUtils::GetDesktopFolder().string(); },
          [&userDefaults](const char* key) { return userDefaults.object(key); }};
}
