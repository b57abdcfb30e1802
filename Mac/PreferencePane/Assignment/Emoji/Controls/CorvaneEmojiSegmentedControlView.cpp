#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiSegmentedControlView.h"

#include <QVBoxLayout>

#include <algorithm>

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiStackView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.h"
#include "Mac/PaneLog/PaneLog.h"

namespace {
constexpr const char* kTagProperty = "corvSegmentTag";
}

CorvaneEmojiSegmentedControlView::CorvaneEmojiSegmentedControlView(QWidget* parent)
    : QWidget(parent), stackView_(new CorvaneEmojiStackView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stackView_);
  stackView_->setAutoFillBackground(true);
  setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
}

void CorvaneEmojiSegmentedControlView::setBackgroundColor(const QColor& color) {
  QPalette palette = stackView_->palette();
  palette.setColor(QPalette::Window, color);
  stackView_->setPalette(palette);
}

void CorvaneEmojiSegmentedControlView::setImageNameForSegment(const prefpane::PaneResources& resources,
                                                              const std::optional<std::string>& name,
                                                              std::int64_t index) {
  if (!name) {
    prefpane::paneLog("CorvaneEmojiSegmentedControlView", 0, "Error: %s has no title or image",
                      "-[CorvaneEmojiSegmentedControlView setImageName:forSegment:]");
    return;
  }
  if (index < 0) {
    prefpane::paneLog("CorvaneEmojiSegmentedControlView", 0, "Error: %s index invalid",
                      "-[CorvaneEmojiSegmentedControlView setImageName:forSegment:]");
    return;
  }
  if (static_cast<std::size_t>(index) < buttonArray_.size()) {
    buttonArray_[static_cast<std::size_t>(index)]->setImageName(*name);
    return;
  }
  auto* button = new CorvaneEmojiTabBarButtonView(resources, stackView_);
  button->setImageName(*name);
  button->setProperty(kTagProperty, QVariant::fromValue<qlonglong>(kBaseTag + index));
  QObject::connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
  stackView_->addArrangedSubview(button);
  buttonArray_.push_back(button);
}

std::int64_t CorvaneEmojiSegmentedControlView::tagOf(const CorvaneEmojiTabBarButtonView* button) {
  const QVariant tag = button ? button->property(kTagProperty) : QVariant();
  return tag.isValid() ? tag.toLongLong() : -1;
}

void CorvaneEmojiSegmentedControlView::buttonClicked(CorvaneEmojiTabBarButtonView* sender) {
  const auto it = std::find(buttonArray_.begin(), buttonArray_.end(), sender);
  if (it == buttonArray_.end()) return;
  const auto index = static_cast<std::int64_t>(it - buttonArray_.begin());
  if (index == previousSelectedSegment_) return;
  if (previousSelectedSegment_ != -1) buttonArray_[static_cast<std::size_t>(previousSelectedSegment_)]->setSelected(false);
  sender->setSelected(true);
  previousSelectedSegment_ = index;
  if (delegate_) delegate_->didSegmentClickedIndex(this, index);
}

void CorvaneEmojiSegmentedControlView::setSelectedSegment(std::int64_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttonArray_.size()) return;
  buttonClicked(buttonArray_[static_cast<std::size_t>(index)]);
}
