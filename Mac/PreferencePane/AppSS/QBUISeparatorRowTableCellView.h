#pragma once
// A spacer row of the popup's tables: empty for a negative offset, else one 1-point line
// across the row's width at that offset from its top.

#include <QWidget>

class QBUISeparatorRowTableCellView : public QWidget {
 public:
  QBUISeparatorRowTableCellView(const QRect& frame, double separatorVerticalOffset, QWidget* parent = nullptr);
  // The line, null for an empty row.
  QWidget* line() const { return line_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* line_ = nullptr;
};
