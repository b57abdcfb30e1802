#include "Mac/PreferencePane/Controls/ElidedText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace prefpane {

QString elidedToWidth(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  QStringList lines = text.split('\n');
  for (QString& line : lines)
    // A line that fits stays whole (elidedText may cut one exactly the room's width).
    if (metrics.horizontalAdvance(line) > width) line = metrics.elidedText(line, Qt::ElideRight, std::max(width, 0));
  return lines.join('\n');
}

void showElided(QLabel& label, const QString& text, QWidget& tipHolder) {
  const QString shown = elidedToWidth(text, label.font(), label.contentsRect().width());
  label.setText(shown);
  tipHolder.setToolTip(shown == text ? QString() : text);
}

}  // namespace prefpane
