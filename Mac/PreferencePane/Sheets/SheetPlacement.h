#pragma once
// Where a sheet lies on its window: centred across, a fixed offset below the window's top,
// and never beyond the window's edges; laid out again whenever the window or the sheet
// changes size (a notice shown on a small window follows it when it grows or is maximised).
//
// Main thread.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace prefpane {

class SheetPlacement final : public QObject {
 public:
  // The space kept between a sheet and the window's side and bottom edges.
  static constexpr int kEdgeMargin = 8;

  // The sheet's frame in a window of `window` size: the sheet's `wanted` size, cut to the
  // window (never below `minimum`), centred across, `topOffset` down, moved up when it
  // would pass the window's bottom.
  static QRect frameIn(QSize window, QSize wanted, QSize minimum, int topOffset);

  // Places `sheet` (a child of `window`) now and each time either changes size, for as long
  // as both live.
  static void follow(QWidget& sheet, QWidget& window, int topOffset);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SheetPlacement(QWidget& sheet, QWidget& window, int topOffset);
  void place();

  QPointer<QWidget> sheet_;
  QPointer<QWidget> window_;
  int topOffset_;
  QSize wanted_;  // the sheet's own size, before any cut
  QSize placed_;  // the size it was last given here (its resize event may come only at show)
  bool placing_ = false;
};

}  // namespace prefpane
