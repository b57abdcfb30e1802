/*
 * Keeps a tile's background colour and outline in step with selection and hover. setHoveredState
 * paints without looking at selected_, so its callers check that first; otherwise ending a hover
 * would wipe the selection colour.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiCollectionViewItem.h"

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace prefpane {

EmojiCollectionViewItem::EmojiCollectionViewItem(runloop::RunLoop& loop, QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  backgroundView_ = new CorvaneEmojiItemBackgroundView(this);
  // Inset by 2 on each side: 40 - 4 leaves 36 by 36, the same frame as the button.
  backgroundView_->setGeometry(2, 2, kSize - 4, kSize - 4);
  emojiButton_ = new EmojiTileButton(this, loop);
  emojiButton_->setGeometry(2, 2, kSize - 4, kSize - 4);
  emojiButton_->setFlat(true);
  emojiButton_->setStyleSheet("QPushButton { background: transparent; border: none; }");
  emojiButton_->setMouseTracking(true);
}

void EmojiCollectionViewItem::setSelectedState(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  if (selected) {
    // Removes the outline but also paints the tab bar colour, so the selection colour has to come
    // after it.
    setHoveredState(false);
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::unicodeEmojiItemSelected());
  } else {
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
  }
}

void EmojiCollectionViewItem::updateSelectedState() {
  // Repaints even when the state is unchanged, where setSelectedState would return early.
  backgroundView_->setBackgroundColor(selected_ ? EmojiPickerAdditions::unicodeEmojiItemSelected()
                                                : EmojiPickerAdditions::tabBarBackgroundColor());
}

void EmojiCollectionViewItem::setHoveredState(bool hovered) {
  if (hovered) {
    backgroundView_->setBackgroundColor(EmojiPickerAdditions::unicodeEmojiItemHovering());
    if (!strokeView_) strokeView_ = new EmojiItemOutline(this, backgroundView_->geometry());
    // The outline raises itself when created, so the button is lifted back above it.
    emojiButton_->raise();
    return;
  }
  // The QPointer becomes null here, which lets the next hover create a new outline.
  delete strokeView_.data();
  backgroundView_->setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
}

void EmojiCollectionViewItem::mouseEntered() {
  hovering_ = true;
  if (!selected_) setHoveredState(true);
}

void EmojiCollectionViewItem::mouseExited() {
  hovering_ = false;
  if (!selected_) setHoveredState(false);
}

}  // namespace prefpane
