/*
 * Switches one code tile between its normal, hovered and selected looks. setHoveredState and
 * setSelectedState recolour the background and the button's text, and the hover look also adds an
 * outline in strokeView_. Enter and leave events count only after startTracking, and they leave
 * the colours alone while the tile is selected, so the selection look wins over hovering.
 */
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiItem.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace prefpane {

WeChatEmojiItem::WeChatEmojiItem(const QString& title, const QFont& font, int width, int tag, runloop::RunLoop& loop,
                                 QWidget* parent)
    : QWidget(parent) {
  setGeometry(0, 0, width, 25);
  backgroundView_ = new CorvaneEmojiItemBackgroundView(this);
  backgroundView_->setGeometry(0, 0, width, 25);
  // Made after the background, so it is stacked above it and receives the clicks.
  emojiButton_ = new EmojiTileButton(this, loop);
  emojiButton_->setGeometry(0, 0, width, 25);
  emojiButton_->setFlat(true);
  emojiButton_->setFont(font);
  emojiButton_->setText(title);
  emojiButton_->setProperty("tag", tag);
  updateButtonTextColor(CorvaneAdditions::ostrelWhite());
}

WeChatEmojiItem::~WeChatEmojiItem() { delete strokeView_.data(); }

void WeChatEmojiItem::updateButtonTextColor(const QColor& color) {
  titleColor_ = color;
  // The colour goes in as text without its alpha, since name() gives #rrggbb; titleColor_ keeps
  // the full value.
  emojiButton_->setStyleSheet(
      QString("QPushButton { background: transparent; border: none; color: %1; }").arg(color.name()));
}

void WeChatEmojiItem::startTracking() {
  tracking_ = true;
  setMouseTracking(true);
  // An outline left from before is removed, and the colours then follow the selected state.
  if (strokeView_) {
    delete strokeView_.data();
    backgroundView_->setBackgroundColor(selected_ ? EmojiPickerAdditions::unicodeEmojiItemSelected()
                                                  : EmojiPickerAdditions::tabBarBackgroundColor());
    if (!selected_) updateButtonTextColor(CorvaneAdditions::ostrelWhite());
  }
}

void WeChatEmojiItem::setSelectedState(bool selected) {
  if (selected == selected_) return;
  if (selected) {
    // Has to come first: it removes the outline but also sets the normal background, which would
    // overwrite the selection colour if it ran after the lines below.
    setHoveredState(false);
    selected_ = true;
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::unicodeEmojiItemSelected());
    updateButtonTextColor(EmojiPickerAdditions::tabBarBackgroundColor());
  } else {
    selected_ = false;
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
    updateButtonTextColor(CorvaneAdditions::ostrelWhite());
  }
}

void WeChatEmojiItem::setHoveredState(bool hovered) {
  if (hovered) {
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::unicodeEmojiItemHovering());
    backgroundView_->setCornerRadius(4);
    // At most one outline exists, however often the hover look is set; raise() then puts the
    // button above the tile's other children.
    if (!strokeView_) strokeView_ = new EmojiItemOutline(this, backgroundView_->geometry());
    emojiButton_->raise();
    if (!selected_) updateButtonTextColor(CorvaneAdditions::ostrelCiano());
    return;
  }
  delete strokeView_.data();
  backgroundView_->setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
  if (!selected_) updateButtonTextColor(CorvaneAdditions::ostrelWhite());
}

void WeChatEmojiItem::mouseEntered() {
  hovering_ = true;
  if (!selected_) setHoveredState(true);
}

void WeChatEmojiItem::mouseExited() {
  hovering_ = false;
  if (!selected_) setHoveredState(false);
}

void WeChatEmojiItem::enterEvent(QEnterEvent* event) {
  if (tracking_) mouseEntered();
  QWidget::enterEvent(event);
}

void WeChatEmojiItem::leaveEvent(QEvent* event) {
  if (tracking_) mouseExited();
  QWidget::leaveEvent(event);
}

}  // namespace prefpane
