#include "Mac/PreferencePane/Sheets/SheetPlacement.h"

#include <QEvent>

#include <algorithm>

namespace prefpane {

QRect SheetPlacement::frameIn(QSize window, QSize wanted, QSize minimum, int topOffset) {
  const int width = std::max(minimum.width(), std::min(wanted.width(), window.width() - 2 * kEdgeMargin));
  const int height = std::max(minimum.height(), std::min(wanted.height(), window.height() - topOffset - kEdgeMargin));
  const int x = (window.width() - width) / 2;
  int y = topOffset;
  if (y + height > window.height()) y = std::max(0, (window.height() - height) / 2);
  return {x, y, width, height};
}

void SheetPlacement::follow(QWidget& sheet, QWidget& window, int topOffset) {
  // A sheet begun again on another window follows that one only.
  for (QObject* child : sheet.children())
    if (auto* earlier = dynamic_cast<SheetPlacement*>(child)) {
      earlier->window_ = nullptr;
      earlier->deleteLater();
    }
  (new SheetPlacement(sheet, window, topOffset))->place();
}

SheetPlacement::SheetPlacement(QWidget& sheet, QWidget& window, int topOffset)
    : QObject(&sheet), sheet_(&sheet), window_(&window), topOffset_(topOffset), wanted_(sheet.size()) {
  window.installEventFilter(this);
  sheet.installEventFilter(this);
}

void SheetPlacement::place() {
  if (!sheet_ || !window_ || sheet_->parentWidget() != window_) return;
  placing_ = true;
  const QRect frame = frameIn(window_->size(), wanted_, sheet_->minimumSize(), topOffset_);
  placed_ = frame.size();
  sheet_->setGeometry(frame);
  placing_ = false;
}

bool SheetPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && !placing_) {
    // The sheet's own new size (its content changed) is what it wants from now on; the size
    // given here, reported late (a hidden sheet hears of its resize only when it shows), is not.
    if (watched == sheet_ && sheet_->size() != placed_) wanted_ = sheet_->size();
    if (watched == sheet_ || watched == window_) place();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace prefpane
