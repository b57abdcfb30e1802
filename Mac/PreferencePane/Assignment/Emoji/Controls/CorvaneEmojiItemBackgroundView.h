#pragma once
// The rounded background under an emoji tile or a WeChat code: the tab bar's background
// colour unless told otherwise, corners of 4 points unless told otherwise.

#include <QColor>
#include <QWidget>

class CorvaneEmojiItemBackgroundView : public QWidget {
 public:
  explicit CorvaneEmojiItemBackgroundView(QWidget* parent = nullptr);

  double cornerRadius() const { return cornerRadius_; }
  // Stored and drawn only when it differs from the current radius.
  void setCornerRadius(double radius);
  const QColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double cornerRadius_ = 4.0;
  QColor backgroundColor_;
};
