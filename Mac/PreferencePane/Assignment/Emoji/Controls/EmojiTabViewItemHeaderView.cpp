/*
 * Builds a fixed-height strip with one title label, whose colours come from the strip's own
 * palette.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiTabViewItemHeaderView.h"

#include <QHBoxLayout>

#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace prefpane {

EmojiTabViewItemHeaderView::EmojiTabViewItemHeaderView(const QString& title, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  // Without this Qt would not fill a plain child widget with its palette's Window colour.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, EmojiPickerAdditions::tabBarBackgroundColor());
  // Set on the header rather than the label, which inherits it as its parent's palette.
  palette.setColor(QPalette::WindowText, EmojiPickerAdditions::unicodeEmojiPickerTextColor());
  setPalette(palette);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  headerTitle_ = new QLabel(title, this);
  headerTitle_->setFont(CorvaneFonts::brownProBold(12));
  layout->addWidget(headerTitle_);
}

}  // namespace prefpane
