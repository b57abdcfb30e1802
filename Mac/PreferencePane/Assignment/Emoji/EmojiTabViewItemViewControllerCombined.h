#pragma once
// The content of one emoji tab: sections of emoji tiles under their headers, in a scroll
// view that gives tiles their hover look and tool tips. With a sticky header the first
// section's header stays above the scrolled tiles. A click selects the tile at once and
// reports the emoji 0.3 s later (on the window's loop), unless a second click makes it a
// double click, reported at once. A tile's tag is its section + its item × 65536.

#include <QGridLayout>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiCollectionViewItem.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiScrollView.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiData.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class EmojiTabViewItemViewControllerCombinedDelegate {
 public:
  virtual ~EmojiTabViewItemViewControllerCombinedDelegate() = default;
  virtual void emojiValueChangedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) = 0;
  virtual void emojiDoubleClickedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) = 0;
};

class EmojiTabViewItemViewControllerCombined : public QObject {
 public:
  static constexpr int kColumns = 9;

  // `loop`: the window's, for the tiles' tool tips, the single click's wait and the scroll's
  // follow-up; it outlives the controller.
  explicit EmojiTabViewItemViewControllerCombined(runloop::RunLoop& loop);
  ~EmojiTabViewItemViewControllerCombined() override;

  std::vector<std::vector<std::shared_ptr<EmojiData>>> emojiArray;
  std::vector<std::string> groupTitles;
  bool stickyHeader = false;
  bool isStickyHeader() const { return stickyHeader; }
  void setDelegate(EmojiTabViewItemViewControllerCombinedDelegate* delegate) { delegate_ = delegate; }

  // Made on first use from the sections and titles set before.
  QWidget* view();
  EmojiScrollView* emojiCollectionView() const { return scrollView_; }
  // The tile of an item of a section, or null.
  EmojiCollectionViewItem* itemAt(std::size_t section, std::size_t item) const;
  EmojiCollectionViewItem* previousSelectedItem() const { return previousSelectedItem_; }
  std::vector<QWidget*> headers() const;
  bool timerPending() const { return timerButtonPressed_ && timerButtonPressed_->active(); }

  void emojiButtonAction(EmojiTileButton* sender);
  void selectItemAtIndex(std::int64_t tag);

 private:
  void viewDidLoad();
  void addSection(QGridLayout* grid, int& row, std::size_t section, QWidget* document);

  EmojiTabViewItemViewControllerCombinedDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<EmojiScrollView> scrollView_;
  std::vector<std::vector<QPointer<EmojiCollectionViewItem>>> tiles_;
  std::vector<QPointer<QWidget>> headers_;
  QPointer<EmojiCollectionViewItem> previousSelectedItem_;
  runloop::SourceRef timerButtonPressed_;
  runloop::RunLoop& loop_;
};

}  // namespace prefpane
