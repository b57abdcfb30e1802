/*
 * Measures, styles and draws a single line of clickable text. updateString() turns the style on
 * and fits the frame to the text, setString() turns it off and leaves the frame alone, and font()
 * and color() follow that flag whenever paint() runs.
 */
#include "Mac/PreferencePane/Pages/Travex/QBUIClickableTextLayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBUIMonitorConfiguration";
}

QBUIClickableTextLayer::QBUIClickableTextLayer(const QString& text, double fontSize) : textFontSize_(fontSize) {
  updateString(text);
}

QFont QBUIClickableTextLayer::font() const {
  QFont font;
  if (styled_) {
    font = QFont("Helvetica Neue");
    font.setWeight(QFont::Light);
  }
  // Truncates the size, 14.9 to 14, and keeps it at 1 or more because Qt rejects a pixel size of
  // zero or less.
  font.setPixelSize(std::max(1, static_cast<int>(textFontSize_)));
  return font;
}

QColor QBUIClickableTextLayer::color() const {
  if (!styled_) return Qt::white;
  return enabled_ ? QColor(Qt::black) : QColor(Qt::gray);
}

void QBUIClickableTextLayer::updateString(const QString& text) {
  text_ = text;
  styled_ = true;
  const QFontMetricsF metrics(font());
  const QSizeF needed = metrics.size(Qt::TextSingleLine, text_);
  // Only the size changes, the position stays. Font size 14 caps the height at 18.
  frame_.setSize(QSizeF(needed.width(), std::min(needed.height(), maximumLineHeight())));
}

void QBUIClickableTextLayer::setString(const QString& text) {
  text_ = text;
  styled_ = false;
}

void QBUIClickableTextLayer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Goes through updateString(), so a plain text becomes a styled one here.
  updateString(text_);
}

void QBUIClickableTextLayer::mouseDown() { paneLog(kTag, 3, "[QBUIClickableTextLayer mouseDown]"); }

void QBUIClickableTextLayer::mouseUp() {
  paneLog(kTag, 3, "[QBUIClickableTextLayer mouseUp]");
  if (!target_ || !action_) return;
  QTimer::singleShot(0, target_.data(), [self = QPointer<QBUIClickableTextLayer>(this), action = action_] {
    if (self) action(self.data());
  });
}

void QBUIClickableTextLayer::paint(QPainter& painter, const QRectF& widgetRect) const {
  painter.save();
  painter.setFont(font());
  painter.setPen(color());
  // Text wider than the rectangle ends in an ellipsis.
  painter.drawText(widgetRect, (centred_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(text_, Qt::ElideRight, static_cast<int>(widgetRect.width())));
  painter.restore();
}

}  // namespace prefpane
