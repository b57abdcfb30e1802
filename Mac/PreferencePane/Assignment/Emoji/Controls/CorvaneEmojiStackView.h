#pragma once
// The row that holds the tab bar's buttons side by side in equal widths; as the pointer
// moves over it, the button under the pointer is told it is hovered and the others that
// they are not; when the pointer leaves, none is.

#include <QHBoxLayout>
#include <QWidget>

#include <vector>

class CorvaneEmojiTabBarButtonView;

class CorvaneEmojiStackView : public QWidget {
 public:
  explicit CorvaneEmojiStackView(QWidget* parent = nullptr);

  void addArrangedSubview(CorvaneEmojiTabBarButtonView* button);
  const std::vector<CorvaneEmojiTabBarButtonView*>& arrangedSubviews() const { return arranged_; }
  // The pointer at a point of the row, or gone from it.
  void mouseMovedTo(const QPoint& point);
  void mouseExited();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QHBoxLayout* layout_;
  std::vector<CorvaneEmojiTabBarButtonView*> arranged_;
};
