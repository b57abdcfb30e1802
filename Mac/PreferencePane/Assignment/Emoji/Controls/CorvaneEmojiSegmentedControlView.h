#pragma once
// The emoji picker's group tab bar: one picture button per segment (tag 300 + index), at
// most one selected; a click on another segment than the selected one selects it and tells
// the delegate.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prefpane {
class PaneResources;
}

class CorvaneEmojiSegmentedControlView;
class CorvaneEmojiStackView;
class CorvaneEmojiTabBarButtonView;

class CorvaneEmojiSegmentedControlViewDelegate {
 public:
  virtual ~CorvaneEmojiSegmentedControlViewDelegate() = default;
  virtual void didSegmentClickedIndex(CorvaneEmojiSegmentedControlView* control, std::int64_t index) = 0;
};

class CorvaneEmojiSegmentedControlView : public QWidget {
 public:
  static constexpr std::int64_t kBaseTag = 300;

  explicit CorvaneEmojiSegmentedControlView(QWidget* parent = nullptr);

  void setDelegate(CorvaneEmojiSegmentedControlViewDelegate* delegate) { delegate_ = delegate; }
  // A name for the segment: a new button appended at the end when the index is beyond the
  // buttons (showing the pictures of `resources`, which outlive it), else the existing one
  // renamed. No name or a negative index: nothing.
  void setImageNameForSegment(const prefpane::PaneResources& resources, const std::optional<std::string>& name,
                              std::int64_t index);
  std::int64_t selectedSegment() const { return previousSelectedSegment_; }
  // As a click on that segment; an index beyond the buttons: nothing.
  void setSelectedSegment(std::int64_t index);
  void buttonClicked(CorvaneEmojiTabBarButtonView* sender);
  void setBackgroundColor(const QColor& color);

  const std::vector<CorvaneEmojiTabBarButtonView*>& buttonArray() const { return buttonArray_; }
  // The button's tag (300 + the index it was made for), or -1.
  static std::int64_t tagOf(const CorvaneEmojiTabBarButtonView* button);
  CorvaneEmojiStackView* stackView() const { return stackView_; }

 private:
  CorvaneEmojiSegmentedControlViewDelegate* delegate_ = nullptr;
  CorvaneEmojiStackView* stackView_;
  std::vector<CorvaneEmojiTabBarButtonView*> buttonArray_;
  std::int64_t previousSelectedSegment_ = -1;
};
