/*
 * Draws a line of text and a small image as one button and switches its colour and image with
 * hover and enabled state. awakeFromNib belongs before the first title: it reads the sheet that
 * setAttributedTitle takes kerning from, and notes the size pointerAt tests against. Title and
 * image changes ask for new geometry and a repaint, and both sizeHint and paintEvent work from
 * layout(), so the measured and painted places agree.
 */
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"

#include <QEnterEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/ColorUtils.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NamedImages.h"

namespace corv::ui {
// With bounds 20 high, title 60 x 16, image 8 x 10, lm 4, pad 5 and no offset, the title lands at
// (6, 2), the image at (71.5, 5.5), and the intrinsic size is 80 x 20, or 80 x 16 with
// verticalSizeToFit.
URLButtonLayout urlButtonLayout(const Size& bounds, const Size& title, const Size& image, double lm, double pad,
                                double imageOffset, bool verticalSizeToFit) {
  URLButtonLayout layout;
  layout.title = Point{lm + 2, (bounds.height - title.height) / 2};
  layout.image = Point{lm + 2 + title.width + pad + 0.5, (bounds.height - image.height) / 2 + 0.5 + imageOffset};
  layout.intrinsic = Size{title.width + lm + 2 + pad + image.width + 1, verticalSizeToFit ? title.height : bounds.height};
  return layout;
}
}  // namespace corv::ui

namespace {
const QString kChevron = QStringLiteral("rightWhite-chevron");
const QString kChevronHover = QStringLiteral("right_Chevron");
const QString kChevronDisabled = QStringLiteral("rightWhite-chevron-disabled");
}  // namespace

CorvaneURLButtonView::CorvaneURLButtonView(QWidget* parent) : QAbstractButton(parent) {}

void CorvaneURLButtonView::awakeFromNib() {
  trackingSize_ = size();
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (styleSheet_) {
    const QBStyleSheet& s = *styleSheet_;
    // A value set before waking wins; the sheet fills just the empty ones, and one the sheet lacks
    // stays empty.
    auto fill = [](auto& mine, const auto& theirs) {
      if (!mine) mine = theirs;
    };
    fill(URLButtonLeftMargin, s.buttonLeftMargin());
    fill(URLButtonRightMargin, s.buttonRightMargin());
    fill(URLButtonTextToImagePadding, s.buttonTextToImagePadding());
    fill(URLButtonVerticalImageOffset, s.buttonTextVerticalOffset());
    fill(URLButtonTextColor, s.textColorDefault());
    fill(URLButtonTextColorHighlight, s.textColorHighlight());
    fill(URLButtonDisabledColor, s.textColorDisabled());
    fill(textFont, s.textFontName());
    fill(textSize, s.textFieldFontSize());
  }
  ColorUtils::setButtonColorForButton(URLButtonTextColor, this);
}

void CorvaneURLButtonView::setImageNamed(const QString& name) {
  imageName_ = name;
  image_ = corv::ui::imageNamed(name);
  updateGeometry();
  update();
}

void CorvaneURLButtonView::setTitle(const QString& title) {
  // The new text takes over the attributes at the start of the old title, so a plain text change
  // keeps the look.
  setAttributedTitle(corv::ui::AttributedString(title, title_.attributesAt(0)));
}

void CorvaneURLButtonView::setAttributedTitle(const corv::ui::AttributedString& title) {
  corv::ui::AttributedString copy = title;
  // Kerning and font are laid over the whole text and replace what the given title had for them;
  // its other attributes stay.
  corv::ui::TextAttributes whole;
  // Without a kerning or font: none, and the default font.
  whole.kerning = styleSheet_ ? styleSheet_->elementKerningValue().value_or(0) : 0;
  whole.font = corv::ui::fontWithNameOrDefault(textFont, textSize.value_or(0));
  copy.addAttributes(whole);
  title_ = copy;
  setText(copy.string());
  updateGeometry();
  update();
}

void CorvaneURLButtonView::setEnabled(bool enabled) {
  QAbstractButton::setEnabled(enabled);
  // Asks isEnabled() rather than the argument: under a disabled parent the button stays disabled
  // even when enabled is true.
  if (isEnabled()) {
    // Both branches set an image, also on a button that had none before.
    setImageNamed(kChevron);
    ColorUtils::setButtonColorForButton(URLButtonTextColor, this);
  } else {
    setImageNamed(kChevronDisabled);
    ColorUtils::setButtonColorForButton(URLButtonDisabledColor, this);
  }
}

// Hover counts inside the size the button had when it woke.
void CorvaneURLButtonView::pointerAt(std::optional<QPointF> position) {
  // Before awakeFromNib there is no size to test against, and a disabled button keeps its disabled
  // look under the pointer.
  if (!trackingSize_ || !isEnabled()) return;
  const bool inside = position && position->x() >= 0 && position->y() >= 0 &&
                      position->x() < trackingSize_->width() && position->y() < trackingSize_->height();
  setCursor(Qt::PointingHandCursor);
  ColorUtils::setButtonColorForButton(inside ? URLButtonTextColorHighlight : URLButtonTextColor, this);
  // Hover exchanges an image but never adds one to a button without it.
  if (image_) setImageNamed(inside ? kChevronHover : kChevron);
}

void CorvaneURLButtonView::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  pointerAt(event->position());
}

void CorvaneURLButtonView::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  pointerAt(std::nullopt);
}

corv::ui::URLButtonLayout CorvaneURLButtonView::layout() const {
  const QSizeF text = title_.size();
  // A missing image counts as 0 x 0, though the padding before it still adds to the width.
  const QSizeF image = image_ ? image_->deviceIndependentSize() : QSizeF(0, 0);
  return corv::ui::urlButtonLayout({double(width()), double(height())}, {text.width(), text.height()},
                                   {image.width(), image.height()}, URLButtonLeftMargin.value_or(0),
                                   URLButtonTextToImagePadding.value_or(0), URLButtonVerticalImageOffset.value_or(0),
                                   URLButtonVerticalSizeToFit);
}

QSize CorvaneURLButtonView::sizeHint() const {
  const auto size = layout().intrinsic;
  // Rounded up, so a fractional text width is not cut off: 80.2 asks for 81.
  return QSize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
}

void CorvaneURLButtonView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const auto where = layout();
  const double h = height();
  const QSizeF text = title_.size();
  title_.draw(painter, corv::ui::toQt(corv::ui::Rect{where.title.x, where.title.y, text.width() + 1, text.height()}, h));
  if (image_) {
    const QSizeF size = image_->deviceIndependentSize();
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(corv::ui::toQt(corv::ui::Rect{where.image.x, where.image.y, size.width(), size.height()}, h),
                       *image_, QRectF());
  }
}
