/*
 * Tries the double-resolution file first on a dense screen, then falls back to the plain one.
 */
#include "Mac/CorvUIControls/NamedImages.h"

#include <QGuiApplication>
#include <QIcon>

namespace corv::ui {

std::optional<QPixmap> imageNamed(const QString& name) {
  // Refusing a slash keeps the lookup within the one resource folder.
  if (name.isEmpty() || name.contains(QChar('/'))) return std::nullopt;
  const QString base = QStringLiteral(":/CorvUIControls/images/") + name;
  const bool dense = qApp && qApp->devicePixelRatio() > 1.0;
  QPixmap pixmap;
  if (dense && pixmap.load(base + QStringLiteral("@2x.png"))) {
    // Marks the pixels as two per point, so a 64-pixel image is laid out 32 points wide.
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
  }
  if (pixmap.load(base + QStringLiteral(".png"))) return pixmap;
  return std::nullopt;
}

}  // namespace corv::ui
