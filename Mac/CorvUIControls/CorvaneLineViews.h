#pragma once
// Divider lines in the sheet's divider colours: a horizontal pair of 1-point lines (the
// lower one in backgroundColorDivider, the upper one in backgroundColorDividerAlternate)
// and a vertical line that fills its view.

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"

class CorvaneHorizontalLineView : public QWidget {
  Q_OBJECT
 public:
  explicit CorvaneHorizontalLineView(QWidget* parent = nullptr);

  void awakeFromNib();
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet);
  // Stored only: the lines take their colours from the sheet.
  std::optional<QColor> HorizontalLineTopColor;
  std::optional<QColor> HorizontalLineBottomColor;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<QBStyleSheet> styleSheet_;
};

class CorvaneVerticalLineView : public QWidget {
  Q_OBJECT
 public:
  explicit CorvaneVerticalLineView(QWidget* parent = nullptr);

  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  const std::optional<QColor>& verticalLineColor() const { return verticalLineColor_; }
  void setVerticalLineColor(std::optional<QColor> color);
  QSize sizeHint() const override;

 protected:
  // Takes the sheet where the view now stands, each time it is moved.
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void viewDidMoveToSuperview();

  std::optional<QColor> verticalLineColor_;
  std::shared_ptr<QBStyleSheet> styleSheet_;
};
