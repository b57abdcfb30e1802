#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

PHighlightingOverlayWindow::PHighlightingOverlayWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowDoesNotAcceptFocus) {
  setObjectName("PHighlightingOverlayWindow");
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(false);
  const QScreen* screen = QGuiApplication::primaryScreen();
  setGeometry(screen ? screen->geometry() : QRect());
  setWindowOpacity(1.0);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) hide();
  });
}

PHighlightingOverlayWindow::~PHighlightingOverlayWindow() {
  paneLog("PHighlightingOverlayWindow", 3, "[PHighlightingOverlayWindow dealloc]");
}

}  // namespace prefpane
