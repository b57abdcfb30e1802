#pragma once
// The colours and the rounding of the application cells and tables.

#include <QColor>
#include <QFont>
#include <QTableWidget>

#include <cmath>

#include "Mac/CorvUIControls/QBStyleSheet.h"

namespace prefpane::appcells {

inline QColor white() { return QColor(255, 255, 255); }
inline QColor black() { return QColor(0, 0, 0); }
inline QColor cyan() { return QColor(1, 234, 209); }
inline QColor grey() { return QColor(88, 90, 91); }
inline QColor mediumGrey() { return QColor(107, 109, 109); }
inline QColor darkGrey() { return QColor(63, 63, 63); }
inline QColor separatorLine() { return QColor(235, 235, 235); }

// x in single precision, rounded to the nearest whole number, halves away from zero.
inline int R(double x) { return static_cast<int>(std::round(static_cast<float>(x))); }

// The text font of the style sheet "defaultStyleSheet" at that size.
inline QFont defaultSheetFont(int points) {
  QFont font;
  if (auto sheet = QBStyleSheet::styleSheetForKey("defaultStyleSheet"))
    if (auto name = sheet->textFontName()) font.setFamily(*name);
  font.setPixelSize(points);
  return font;
}

// The table's selected row, -1 without one.
inline int selectedRowOf(const QTableWidget* table) {
  if (!table || !table->selectionModel()) return -1;
  const auto rows = table->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace prefpane::appcells
