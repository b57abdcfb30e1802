#include "Mac/PreferencePane/Controls/CorvaneSearchFieldView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace {
constexpr double kTextSize = 12.0;
constexpr const char* kFont = "CorvText-Regular";
constexpr double kLineHeight = 14.52;
constexpr double kBorderWidth = 1.0;
constexpr double kCornerRadius = 4.0;
const QColor kFocusBorder(1, 234, 209);

QString rgba(const QColor& c) { return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); }
}  // namespace

CorvaneSearchFieldView::CorvaneSearchFieldView(QWidget* parent) : QLineEdit(parent) { commonSetup(); }

void CorvaneSearchFieldView::commonSetup() {
  setFrame(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  if (!searchFieldTextSize) searchFieldTextSize = kTextSize;
  if (!searchFieldFont) searchFieldFont = kFont;
  if (!searchFieldTextColor_) searchFieldTextColor_ = QColor(Qt::white);
  if (!searchFieldDisabledTextColor) searchFieldDisabledTextColor = QColor(Qt::white);
  if (!searchFieldLineHeight) searchFieldLineHeight = kLineHeight;
  if (!searchFieldBorderWidth) searchFieldBorderWidth = kBorderWidth;
  if (!searchFieldCornerRadius) searchFieldCornerRadius = kCornerRadius;
  if (!searchFieldBackgroundColor) searchFieldBackgroundColor = EmojiPickerAdditions::tabBarBackgroundColor();
  if (!searchFieldBorderColor_) searchFieldBorderColor_ = EmojiPickerAdditions::unicodeEmojiSearchFieldNormalStateBorder();
  setFont(corv::ui::fontWithNameOrDefault(*searchFieldFont, *searchFieldTextSize));
  setPlaceholderString(QCoreApplication::translate("CorvaneSearchFieldView", "Search"));
  updateLayers();
}

void CorvaneSearchFieldView::updateLayers() {
  const QColor text = isEnabled() ? *searchFieldTextColor_ : *searchFieldDisabledTextColor;
  setStyleSheet(QString("QLineEdit { border: %1px solid %2; border-radius: %3px; background: %4; color: %5; }")
                    .arg(*searchFieldBorderWidth)
                    .arg(rgba(*searchFieldBorderColor_))
                    .arg(*searchFieldCornerRadius)
                    .arg(rgba(*searchFieldBackgroundColor))
                    .arg(rgba(text)));
}

void CorvaneSearchFieldView::setSearchFieldTextColor(const QColor& color) {
  searchFieldTextColor_ = color;
  updateLayers();
}

void CorvaneSearchFieldView::setSearchFieldBorderColor(const QColor& color) {
  searchFieldBorderColor_ = QColor::fromRgbF(color.redF(), color.greenF(), color.blueF(), color.alphaF());
  updateLayers();
}

void CorvaneSearchFieldView::setPlaceholderString(const QString& text) {
  if (text.isEmpty()) return;
  QPalette palette = this->palette();
  palette.setColor(QPalette::PlaceholderText, EmojiPickerAdditions::unicodeEmojiSearchButtonColor());
  setPalette(palette);
  setPlaceholderText(text);
}

void CorvaneSearchFieldView::setStringValue(const std::optional<QString>& text) {
  if (text) setText(*text);
}

void CorvaneSearchFieldView::focusInEvent(QFocusEvent* event) {
  setSearchFieldBorderColor(kFocusBorder);
  if (delegate_) delegate_->corvaneSearchFieldBecomeFirstResponder(this);
  QLineEdit::focusInEvent(event);
}

void CorvaneSearchFieldView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) updateLayers();
  QLineEdit::changeEvent(event);
}
