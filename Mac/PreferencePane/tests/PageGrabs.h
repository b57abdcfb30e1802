#pragma once
// Pictures of the test pages as they are drawn, written as PNG files into the build's
// grabs folder for a person to look at; a grab that shows one colour only is a failure.

#include <QDir>
#include <QImage>
#include <QWidget>

#include <set>
#include <string>

namespace prefpane::testing {

// The widget drawn now, saved as <name>.png; the number of colours in it (0: not saved).
inline std::size_t savePageGrab(QWidget* widget, const QString& name) {
  const QImage image = widget->grab().toImage();
  if (image.isNull()) return 0;
  QDir().mkpath(CORV_PAGE_GRABS_DIR);
  if (!image.save(QString(CORV_PAGE_GRABS_DIR) + "/" + name + ".png")) return 0;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  return colours.size();
}

}  // namespace prefpane::testing
