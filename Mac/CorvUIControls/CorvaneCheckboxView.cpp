#include "Mac/CorvUIControls/CorvaneCheckboxView.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NamedImages.h"

namespace {
const QString kEmpty = QStringLiteral("empty-checkbox");
const QString kEmptyHover = QStringLiteral("empty-checkbox-hover");
const QString kChecked = QStringLiteral("check-box");
constexpr int kImageOnly = 1;
}  // namespace

CorvaneCheckboxView::CorvaneCheckboxView(QWidget* parent) : QAbstractButton(parent) {
  connect(this, &QAbstractButton::clicked, this, [this] { toggleState(); });
  commonSetup();
}

void CorvaneCheckboxView::setImageNamed(const QString& name) {
  imageName_ = name;
  image_ = corv::ui::imageNamed(name);
  update();
}

void CorvaneCheckboxView::commonSetup() {
  setImageNamed(kEmpty);
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  const auto& s = styleSheet_;
  if (!checkboxCellTextOffsetX && s) checkboxCellTextOffsetX = s->checkboxCellTextOffsetX();
  if (!checkboxCellTextOffsetY && s) checkboxCellTextOffsetY = s->checkboxCellTextOffsetY();
  checkboxTextColor_ = s ? s->textColorDefault() : std::nullopt;
  if (linkedTextField) {
    linkedTextField->setTextFieldTextColor(checkboxTextColor_);
    if (linkedTextField->attributedStringValue().isEmpty()) return;
  }
  corv::ui::TextAttributes style;
  // Without a kerning or font from the view or the sheet: no kerning, the default font.
  style.kerning = elementKerningValue ? elementKerningValue : (s ? s->elementKerningValue() : std::nullopt);
  if (!style.kerning) style.kerning = 0.0;
  const double size = textFieldFontSize ? *textFieldFontSize : (s ? s->elementFontSize().value_or(0) : 0);
  style.font = corv::ui::fontWithNameOrDefault(s ? s->textFontName() : std::nullopt, size);
  corv::ui::AttributedString styled = title_;
  styled.addAttributes(style);
  setAttributedTitle(styled);
}

corv::ui::AttributedString CorvaneCheckboxView::shownTitle() const {
  corv::ui::AttributedString shown = title_;
  if (shown.isEmpty() || shown.attributesAt(0).font) return shown;
  corv::ui::TextAttributes own;
  own.font = font();
  shown.addAttributes(own);
  return shown;
}

void CorvaneCheckboxView::setAttributedTitle(const corv::ui::AttributedString& title) {
  title_ = title;
  setText(title.string());
  updateGeometry();
  update();
}

void CorvaneCheckboxView::setTitle(const QString& title) { setAttributedTitle(corv::ui::AttributedString(title)); }

void CorvaneCheckboxView::setTitleHonoringStyleSettings(const QString& title) {
  setTitle(title);
  commonSetup();
}

void CorvaneCheckboxView::setState(State state) {
  state_ = state;
  internalSetState();
}

void CorvaneCheckboxView::toggleState() { setState(state_ == On ? Off : On); }

void CorvaneCheckboxView::internalSetState() {
  if (state_ != Off) {
    setImageNamed(kChecked);
  } else {
    setImageNamed(hovered_ ? kEmptyHover : kEmpty);
  }
}

void CorvaneCheckboxView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    update();
  }
  if (event->type() == QEvent::EnabledChange && styleSheet_) {
    if (!isEnabled()) {
      checkboxTextColor_ = styleSheet_->textColorDisabled();
    } else if (doNotHighlightOnSetState) {
      checkboxTextColor_ = styleSheet_->textColorDefault();
    } else {
      checkboxTextColor_ = state_ != Off ? styleSheet_->textColorHighlight() : styleSheet_->textColorDefault();
    }
    update();
  }
  QAbstractButton::changeEvent(event);
}

void CorvaneCheckboxView::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  hovered_ = true;
  if (!isEnabled()) return;
  setImageNamed(kEmptyHover);
  checkboxTextColor_ = styleSheet_ ? styleSheet_->checkboxHoverColor() : std::nullopt;
}

void CorvaneCheckboxView::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  hovered_ = false;
  if (!isEnabled()) return;
  internalSetState();
  checkboxTextColor_ = styleSheet_ ? styleSheet_->checkboxNormalColor() : std::nullopt;
}

void CorvaneCheckboxView::resetHoveredState() {
  hovered_ = false;
  checkboxTextColor_ = styleSheet_ ? styleSheet_->checkboxNormalColor() : std::nullopt;
  update();
}

void CorvaneCheckboxView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  event->accept();
  if (!isEnabled() || !CheckboxAmbidextrous) return;
  setState(state_ == On ? Off : On);
  corv::ui::sendActionLater(target_.data(), this, action_);
}

QSizeF CorvaneCheckboxView::intrinsicContentSize() const {
  const double imageWidth = image_ ? image_->deviceIndependentSize().width() : 0;
  const corv::ui::AttributedString title = shownTitle();
  QSizeF base(title.size().width() + imageWidth, std::max(title.size().height(), 16.0));
  if (ignoreIntrinsicContentSize) return base;
  double w = base.width(), h = base.height();
  const double offset = checkboxCellTextOffsetX.value_or(0);
  if (widthConstraint) {
    const double layoutWidth = widthConstraint->constant - offset - imageWidth;
    const QSizeF wrapped = title.sizeForWidth(layoutWidth);
    h = wrapped.height();
    if (widthConstraint->lessThanOrEqual) w = wrapped.width() + offset + imageWidth;
    h += 0.5;
  }
  if (checkboxCellTextOffsetX) w += *checkboxCellTextOffsetX;
  return {w, h};
}

QSize CorvaneCheckboxView::sizeHint() const {
  const QSizeF size = intrinsicContentSize();
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void CorvaneCheckboxView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  double imageWidth = 0;
  if (image_) {
    const QSizeF size = image_->deviceIndependentSize();
    imageWidth = size.width();
    const double titleHeight = shownTitle().size().height();
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.drawPixmap(QRectF(0, std::max(0.0, (titleHeight - size.height()) / 2), size.width(), size.height()),
                       *image_, QRectF());
    painter.setOpacity(1.0);
  }
  if (imagePosition_ == kImageOnly) return;
  QRectF frame(imageWidth, 0, width() - imageWidth, height());
  if (checkboxCellTextOffsetX) frame.adjust(*checkboxCellTextOffsetX, 0, -1, 0);
  if (checkboxCellTextOffsetY) frame.translate(0, -*checkboxCellTextOffsetY);
  corv::ui::AttributedString shown = shownTitle();
  if (checkboxTextColor_) {
    corv::ui::TextAttributes colour;
    colour.foregroundColor = checkboxTextColor_;
    shown.addAttributes(colour);
  }
  shown.drawWrapped(painter, frame);
}
