#pragma once
// One emoji tile: the emoji's button over a rounded background. Selected, the background
// takes the selection colour; hovered (unless selected), the hover colour and an outline.

#include <QPointer>
#include <QWidget>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiItemBackgroundView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiItemOutline.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiTileButton.h"

namespace prefpane {

class EmojiCollectionViewItem : public QWidget {
 public:
  static constexpr int kSize = 40;

  // `loop`: the window's, for the button's tool tip.
  explicit EmojiCollectionViewItem(runloop::RunLoop& loop, QWidget* parent = nullptr);

  EmojiTileButton* emojiButton() const { return emojiButton_; }
  CorvaneEmojiItemBackgroundView* backgroundView() const { return backgroundView_; }
  bool isSelected() const { return selected_; }
  bool hovering() const { return hovering_; }
  bool showsOutline() const { return strokeView_ != nullptr; }

  void setSelectedState(bool selected);
  void updateSelectedState();
  void setHoveredState(bool hovered);
  void mouseEntered();
  void mouseExited();

 private:
  QPointer<EmojiTileButton> emojiButton_;
  QPointer<CorvaneEmojiItemBackgroundView> backgroundView_;
  QPointer<EmojiItemOutline> strokeView_;
  bool selected_ = false;
  bool hovering_ = false;
};

}  // namespace prefpane
