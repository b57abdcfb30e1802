#pragma once
// The WeChat picker's grid: one word button per code in a scroll view 359 × 293, rows laid
// out by WeChatEmojiGridLayout, the stored code's item selected and scrolled to the top.
// A click selects the clicked item and tells the delegate.

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiGridLayout.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiItem.h"

namespace prefpane {

class WeChatEmojiViewItemViewControllerDelegate {
 public:
  virtual ~WeChatEmojiViewItemViewControllerDelegate() = default;
  virtual void emojiValueChanged(EmojiTileButton* sender) = 0;
};

class WeChatEmojiViewItemViewController : public QObject {
 public:
  static constexpr int kWidth = 359;
  static constexpr int kHeight = 293;

  // `loop`: the window's, for the tiles' tool tips; it outlives the controller.
  explicit WeChatEmojiViewItemViewController(runloop::RunLoop& loop) : loop_(loop) {}
  ~WeChatEmojiViewItemViewController() override;

  std::vector<std::string> emojiArray;
  std::optional<std::string> defaultEmoji;
  void setDelegate(WeChatEmojiViewItemViewControllerDelegate* delegate) { delegate_ = delegate; }

  // Made on first use from the codes set before.
  QWidget* view();
  QScrollArea* scrollView() const { return scrollView_; }
  QWidget* documentView() const { return documentView_; }
  const std::vector<QPointer<WeChatEmojiItem>>& items() const { return items_; }
  WeChatEmojiItem* previousSelectedItem() const { return previousSelectedItem_; }
  const WeChatEmojiGridLayout& layout() const { return layout_; }

  static double widthOfStringFont(const QString& text, const QFont& font);
  static QFont codeFont();
  void emojiButtonAction(EmojiTileButton* sender);

 private:
  void viewDidLoad();

  runloop::RunLoop& loop_;
  WeChatEmojiViewItemViewControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<QScrollArea> scrollView_;
  QPointer<QWidget> documentView_;
  std::vector<QPointer<WeChatEmojiItem>> items_;
  QPointer<WeChatEmojiItem> previousSelectedItem_;
  WeChatEmojiGridLayout layout_;
};

}  // namespace prefpane
