#pragma once
// One code of the WeChat grid: its word button over a rounded background. Normal: white
// on the tab bar's background; hovered (not selected): cyan over the hover colour with an
// outline; selected: the tab bar's colour over the selection colour.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiItemBackgroundView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiItemOutline.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiTileButton.h"

namespace prefpane {

class WeChatEmojiItem : public QWidget {
 public:
  // `loop`: the window's, for the button's tool tip.
  WeChatEmojiItem(const QString& title, const QFont& font, int width, int tag, runloop::RunLoop& loop,
                  QWidget* parent = nullptr);
  ~WeChatEmojiItem() override;

  EmojiTileButton* emojiButton() const { return emojiButton_; }
  CorvaneEmojiItemBackgroundView* backgroundView() const { return backgroundView_; }
  bool isSelected() const { return selected_; }
  bool hovering() const { return hovering_; }
  bool showsOutline() const { return strokeView_ != nullptr; }
  QColor titleColor() const { return titleColor_; }

  void startTracking();
  void setSelectedState(bool selected);
  void setHoveredState(bool hovered);
  void updateButtonTextColor(const QColor& color);
  void mouseEntered();
  void mouseExited();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPointer<EmojiTileButton> emojiButton_;
  QPointer<CorvaneEmojiItemBackgroundView> backgroundView_;
  QPointer<EmojiItemOutline> strokeView_;
  QColor titleColor_;
  bool selected_ = false;
  bool hovering_ = false;
  bool tracking_ = false;
};

}  // namespace prefpane
