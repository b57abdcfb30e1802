#pragma once
// A section header of the emoji picker: the section's title in the bold brand font at 12
// points, light grey on the tab bar's background.

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace prefpane {

class EmojiTabViewItemHeaderView : public QWidget {
 public:
  static constexpr int kHeight = 24;
  explicit EmojiTabViewItemHeaderView(const QString& title, QWidget* parent = nullptr);
  QLabel* headerTitle() const { return headerTitle_; }

 private:
  QPointer<QLabel> headerTitle_;
};

}  // namespace prefpane
