#include "Mac/CorvUIControls/CorvaneTextFieldView.h"

#include <QEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/TextSubstitutions.h"

CorvaneTextFieldView::CorvaneTextFieldView(QWidget* parent, bool fromInterfaceFile) : QWidget(parent) {
  // Clicks on the field itself reach the view behind it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!fromInterfaceFile) setUp();
}

void CorvaneTextFieldView::setUp() {
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (styleSheet_) {
    const QBStyleSheet& s = *styleSheet_;
    if (!textFieldTextSize) textFieldTextSize = s.textFieldFontSize();
    if (!textFieldFont) textFieldFont = s.textFontName();
    if (!elementKerningValue) elementKerningValue = s.elementKerningValue();
    if (!textFieldTextColor_) textFieldTextColor_ = s.textColorDefault();
    if (!textFieldDisabledTextColor) textFieldDisabledTextColor = s.textColorDisabled();
  }
  backgroundColor_ = editable_ ? std::optional<QColor>(CorvaneAdditions::ostrelLightGray()) : std::nullopt;
  gotProperties = true;
  setAttributedStringValue(value_);
}

void CorvaneTextFieldView::awakeFromNib() {
  setUp();
  corv::ui::AttributedString text = value_;
  const bool decrypted = corv::ui::performDecryptionSubstitutions(text);
  const bool coloured = corv::ui::performColorSubstitutions(text);
  const bool branded = corv::ui::performBrandSubstitutions(text);
  if (!decrypted && !coloured && !branded) return;
  if (!coloured) {
    setAttributedStringValue(text);
    return;
  }
  // The colour runs of the tags stay until the next re-application.
  const auto colour = textFieldTextColor_;
  textFieldTextColor_.reset();
  setAttributedStringValue(text);
  textFieldTextColor_ = colour;
}

void CorvaneTextFieldView::setAttributedStringValue(const corv::ui::AttributedString& value) {
  corv::ui::AttributedString copy = value;
  corv::ui::TextAttributes whole;
  if (alignment_ != Qt::AlignLeft) whole.alignment = alignment_;
  if (textFieldFont && textFieldTextSize) whole.font = corv::ui::fontWithName(*textFieldFont, *textFieldTextSize);
  if (elementKerningValue) whole.kerning = elementKerningValue;
  whole.foregroundColor = editable_ || isEnabled() ? textFieldTextColor_ : textFieldDisabledTextColor;
  copy.addAttributes(whole);
  value_ = copy;
  updateGeometry();
  update();
}

void CorvaneTextFieldView::setStringValue(const std::optional<QString>& value) {
  if (!value) return;
  setAttributedStringValue(corv::ui::AttributedString(*value, value_.attributesAt(0)));
}

void CorvaneTextFieldView::setTextFieldTextColor(const std::optional<QColor>& color) {
  textFieldTextColor_ = color;
  setAttributedStringValue(value_);
}

void CorvaneTextFieldView::setPlaceholderString(const QString& text) {
  corv::ui::TextAttributes attributes;
  if (styleSheet_) {
    attributes.foregroundColor = styleSheet_->textColorDisabled();
    attributes.font = corv::ui::fontWithNameOrDefault(styleSheet_->textFontName(),
                                                      styleSheet_->textFieldFontSize().value_or(0));
    attributes.kerning = styleSheet_->elementKerningValue();
  }
  placeholder_ = corv::ui::AttributedString(text, attributes);
  update();
}

void CorvaneTextFieldView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) setAttributedStringValue(value_);
  QWidget::changeEvent(event);
}

QSizeF CorvaneTextFieldView::intrinsicContentSize() const {
  if (widthConstraint) {
    const double width = std::abs(*widthConstraint);
    return {width, value_.sizeForWidth(width).height() + 1};
  }
  const QSizeF size = value_.size();
  return {size.width(), size.height() + 1};
}

QSize CorvaneTextFieldView::sizeHint() const {
  const QSizeF size = intrinsicContentSize();
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void CorvaneTextFieldView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backgroundColor_ && backgroundColor_->alpha() > 0) painter.fillRect(rect(), *backgroundColor_);
  QRectF text(rect());
  if (!(alignment_ & Qt::AlignRight)) text.translate(2, 0);
  const auto& shown = value_.isEmpty() ? placeholder_ : value_;
  shown.drawWrapped(painter, text);
}

CorvaneRoundedTextFieldView::CorvaneRoundedTextFieldView(QWidget* parent, bool fromInterfaceFile)
    : CorvaneTextFieldView(parent, fromInterfaceFile) {
  if (parent) updateLayers();
}

void CorvaneRoundedTextFieldView::obtainProperties() {
  if (gotRoundedProperties_) return;
  roundedStyleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (roundedStyleSheet_) {
    if (!roundedTextFieldCornerRadius) roundedTextFieldCornerRadius = roundedStyleSheet_->elementCornerRadius();
    if (!roundedTextFieldLineColor) roundedTextFieldLineColor = roundedStyleSheet_->buttonBorderColor();
  }
  if (!roundedTextFieldBackgroundColor) roundedTextFieldBackgroundColor = QColor(0, 0, 0, 0);
  gotRoundedProperties_ = true;
}

void CorvaneRoundedTextFieldView::updateLayers() {
  obtainProperties();
  update();
}

void CorvaneRoundedTextFieldView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) updateLayers();
  CorvaneTextFieldView::changeEvent(event);
}

void CorvaneRoundedTextFieldView::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = roundedTextFieldCornerRadius.value_or(0);
    if (roundedTextFieldBackgroundColor && roundedTextFieldBackgroundColor->alpha() > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(*roundedTextFieldBackgroundColor);
      painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
  }
  CorvaneTextFieldView::paintEvent(event);
}
