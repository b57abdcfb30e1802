/*
 * Builds the scrollable grid of WeChat codes and keeps track of the selected one. viewDidLoad, run
 * by the first view(), makes and measures an item for each code, passes the widths to
 * WeChatEmojiGridLayout and then places the items at the returned frames; items, widths and frames
 * share the index of emojiArray, which is also the button's tag. emojiArray and defaultEmoji
 * therefore have to be set before view(). A click goes through emojiButtonAction, which moves the
 * selection and hands the button to the delegate.
 */
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiViewItemViewController.h"

#include <QFontMetricsF>
#include <QScrollBar>

#include <cmath>

#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/CorvUIControls/CorvaneScroller.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPickerPalette.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiCodes.h"

namespace prefpane {

WeChatEmojiViewItemViewController::~WeChatEmojiViewItemViewController() { delete view_.data(); }

QWidget* WeChatEmojiViewItemViewController::view() {
  if (!view_) viewDidLoad();
  return view_;
}

double WeChatEmojiViewItemViewController::widthOfStringFont(const QString& text, const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

QFont WeChatEmojiViewItemViewController::codeFont() {
  return CorvaneFonts::installedFont("CorvText-Regular", 12).value_or(CorvaneFonts::bestUIFontOfSize(12));
}

void WeChatEmojiViewItemViewController::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName("WeChatEmojiViewItemView");
  view_->resize(kWidth, kHeight);
  scrollView_ = new QScrollArea(view_);
  scrollView_->setGeometry(0, 0, kWidth, kHeight);
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->viewport()->setAutoFillBackground(false);
  documentView_ = new QWidget;
  emojipalette::paintDark(documentView_);
  previousSelectedItem_ = nullptr;

  const QFont font = codeFont();
  std::vector<double> widths;
  for (std::size_t i = 0; i < emojiArray.size(); ++i) {
    const QString title = QString::fromStdString(wechatcodes::titleOfCode(emojiArray[i]));
    // Adds 10 for padding and rounds up to whole pixels, so that the widget and the layout use the
    // same width: a text 31.2 wide gives 42.
    const int width = static_cast<int>(std::ceil(widthOfStringFont(title, font) + 10));
    auto* item = new WeChatEmojiItem(title, font, width, static_cast<int>(i), loop_, documentView_);
    QObject::connect(item->emojiButton(), &QPushButton::clicked, this,
                     [this, button = item->emojiButton()] { emojiButtonAction(button); });
    // Compares the whole code with its brackets, not the title.
    if (defaultEmoji && emojiArray[i] == *defaultEmoji) {
      item->setSelectedState(true);
      previousSelectedItem_ = item;
    }
    items_.emplace_back(item);
    widths.push_back(width);
  }
  layout_ = WeChatEmojiGridLayout::forWidths(widths);
  const int height = static_cast<int>(layout_.documentHeight);
  documentView_->setFixedSize(static_cast<int>(WeChatEmojiGridLayout::kDocumentWidth), height);
  // The layout counts from the bottom; the widgets from the top.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& frame = layout_.frames[i];
    // In a document 80 high, a first-row frame with y 45 lands at 80 - 45 - 25 = 10 from the top.
    items_[i]->setGeometry(static_cast<int>(frame.x), static_cast<int>(height - frame.y - frame.height),
                           static_cast<int>(frame.width), static_cast<int>(frame.height));
    items_[i]->startTracking();
  }
  auto* scroller = new CorvaneScroller(Qt::Vertical, scrollView_);
  scroller->setKnobColor(CorvaneAdditions::ostrelWhite());
  scroller->setSlotColor(CorvaneAdditions::corvaneUILightGrayTextColor());
  // The scroll area takes ownership and deletes its former bar, so verticalScrollBar() below
  // returns the scroller.
  scrollView_->setVerticalScrollBar(scroller);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollView_->setWidget(documentView_);
  scrollView_->verticalScrollBar()->setValue(0);
  // Brings the preselected code to the top of the view, as far as the bar's range allows.
  if (previousSelectedItem_) scrollView_->verticalScrollBar()->setValue(previousSelectedItem_->y());
}

void WeChatEmojiViewItemViewController::emojiButtonAction(EmojiTileButton* sender) {
  // Deselecting first means that a second click on the same item still ends with it selected.
  if (previousSelectedItem_) previousSelectedItem_->setSelectedState(false);
  auto* item = dynamic_cast<WeChatEmojiItem*>(sender->parentWidget());
  previousSelectedItem_ = item;
  if (item) item->setSelectedState(true);
  if (delegate_) delegate_->emojiValueChanged(sender);
}

}  // namespace prefpane
