#include "Mac/Onboarder/WebViewSurface.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

#include "Mac/Onboarder/WebEngineSandbox.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder {

namespace {
constexpr const char* kTag = "WebViewSurface";
}

bool WebViewSurface::prepare(QWidget& view) {
  if (!WebEngineSandbox::refusal().empty()) return false;
  // A window that cannot draw through OpenGL shows no web view either: it stays as it is.
  if (QOpenGLContext probe; !probe.create()) {
    prefpane::paneLog(kTag, 1, "-- no OpenGL context: the window is made without the web views' surface");
    return false;
  }
  // Never shown and of no size: the window reads only that it holds one when it is made.
  auto* surface = new QOpenGLWidget(&view);
  surface->setObjectName(kObjectName);
  surface->setAttribute(Qt::WA_TransparentForMouseEvents);
  surface->setFocusPolicy(Qt::NoFocus);
  surface->setGeometry(0, 0, 0, 0);
  surface->hide();
  return true;
}

}  // namespace onboarder
