#include "Mac/CorvUIControls/CorvanePopupButtonView.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSBorderlessTransparentWindow.h"
#include "Mac/CorvUIControls/PopupButtonGeometry.h"

using corv::ui::toQt;

namespace {
// Trimmed of spaces and tabs only (line ends stay).
QString trimmedOfWhiteSpace(const QString& text) {
  qsizetype start = 0, end = text.size();
  auto blank = [](QChar c) { return c == QChar(' ') || c == QChar('\t'); };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}
}  // namespace

CorvanePopupButtonView::CorvanePopupButtonView(QWidget* parent, bool fromInterfaceFile)
    : QAbstractButton(parent), shouldDoCommonSetupInAwakeFromNib_(fromInterfaceFile) {
  connect(this, &QAbstractButton::clicked, this, &CorvanePopupButtonView::buttonAction);
  if (parent && !fromInterfaceFile) commonSetup();
}

CorvanePopupButtonView::~CorvanePopupButtonView() {
  if (window_) dismissPopupWindow();
}

void CorvanePopupButtonView::awakeFromNib() { commonSetup(); }

void CorvanePopupButtonView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange && !shouldDoCommonSetupInAwakeFromNib_) commonSetup();
  if (event->type() == QEvent::EnabledChange) setTitle(trimmedOfWhiteSpace(title()));
  QAbstractButton::changeEvent(event);
}

void CorvanePopupButtonView::commonSetup() {
  selectedIndex_ = -1;
  selectedTitle_.reset();
  if (!styleSheet_) styleSheet_ = QBStyleSheet::styleSheetForView(this, QStringLiteral("popUpButtonStyleSheet"));
  fontButton_.reset();
  if (styleSheet_ && styleSheet_->textFontName())
    fontButton_ = corv::ui::fontWithName(*styleSheet_->textFontName(), styleSheet_->textFieldFontSize().value_or(0));
  const QStringList pieces = items_.pieces();
  if (numberOfItems() > 0) setTitle(pieces.front());
  if (!popupDisabledImage.isEmpty()) {
    QPixmap disabled(QStringLiteral(":/CorvUIControls/%1.png").arg(popupDisabledImage));
    if (!disabled.isNull()) disabledImage_ = disabled;
  }
}

void CorvanePopupButtonView::selectItemAtIndex(std::int64_t index) {
  const QStringList pieces = items_.pieces();
  if (numberOfItems() == 0 || index < 0 || index >= pieces.size()) return;
  const QString piece = pieces[static_cast<qsizetype>(index)];
  setTitle(piece);
  selectedIndex_ = index;
  selectedTitle_ = piece;
}

void CorvanePopupButtonView::selectItemWithTitle(const std::optional<QString>& title) {
  if (!title || !items_.itemsList()) return;
  const QString trimmed = title->trimmed();
  const QStringList pieces = items_.pieces();
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (pieces[i] != trimmed) continue;
    selectedIndex_ = i;
    selectedTitle_ = trimmed;
    setTitle(*title);
    return;
  }
}

void CorvanePopupButtonView::setTitle(const QString& title) {
  const QString spaced = title + QChar(' ');
  if (!fontButton_) {
    setAttributedTitle(corv::ui::AttributedString(spaced));
    return;
  }
  corv::ui::TextAttributes attributes;
  attributes.font = *fontButton_;
  attributes.kerning = styleSheet_ ? styleSheet_->elementKerningValue() : std::nullopt;
  if (styleSheet_ && styleSheet_->textColorHighlight())
    attributes.foregroundColor = isEnabled() ? styleSheet_->textColorHighlight() : styleSheet_->textColorDisabled();
  setAttributedTitle(corv::ui::AttributedString(spaced, attributes));
}

void CorvanePopupButtonView::setAttributedTitle(const corv::ui::AttributedString& title) {
  attributedTitle_ = title;
  setText(title.string());
  updateGeometry();
  update();
}

bool CorvanePopupButtonView::hasLeftImage() const {
  if (selectedIndex_ < 0) return false;
  const auto index = static_cast<std::size_t>(selectedIndex_);
  return index < richCellLHSImages.size() && richCellLHSImages[index].has_value();
}

const std::optional<QPixmap>& CorvanePopupButtonView::arrowImage() const {
  if (isEnabled()) return state_ != 0 && alternateImage_ ? alternateImage_ : image_;
  return disabledImage_ ? disabledImage_ : image_;
}

corv::ui::Size CorvanePopupButtonView::measuredTitle() const {
  const QSizeF size = attributedTitle_.size();
  return {size.width(), size.height()};
}

double CorvanePopupButtonView::intrinsicWidth() const {
  const double padding = styleSheet_ ? styleSheet_->elementTextToImagePadding().value_or(0) : 0;
  const double arrow = image_ ? image_->deviceIndependentSize().width() : 0;
  return corv::ui::popupButtonIntrinsicWidth(padding, measuredTitle().width, arrow, hasLeftImage());
}

QSize CorvanePopupButtonView::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(intrinsicWidth())), height());
}

void CorvanePopupButtonView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double h = height();
  const auto& arrow = arrowImage();
  corv::ui::PopupButtonDrawingInput in;
  in.bounds = corv::ui::Rect{0, 0, double(width()), h};
  in.text = measuredTitle();
  if (arrow) in.arrow = {arrow->deviceIndependentSize().width(), arrow->deviceIndependentSize().height()};
  in.leftImage = !popupShouldHideImage && hasLeftImage();
  in.padding = styleSheet_ ? styleSheet_->elementTextToImagePadding().value_or(0) : 0;
  in.arrowVerticalOffset = styleSheet_ ? styleSheet_->elementImageVerticalOffset().value_or(0) : 0;
  in.maxWidth = maxWidth;
  in.intrinsicWidth = intrinsicWidth();
  in.alignRight = alignment_ & Qt::AlignRight;
  const auto drawing = corv::ui::popupButtonDrawing(in);
  if (drawing.leftImage)
    painter.drawPixmap(toQt(*drawing.leftImage, h), *richCellLHSImages[static_cast<std::size_t>(selectedIndex_)], QRectF());
  attributedTitle_.draw(painter, toQt(drawing.title, h));
  if (arrow) {
    const corv::ui::Rect arrowRect{drawing.arrowOrigin.x, drawing.arrowOrigin.y, in.arrow.width, in.arrow.height};
    painter.drawPixmap(toQt(arrowRect, h), *arrow, QRectF());
  }
}

void CorvanePopupButtonView::mousePressEvent(QMouseEvent* event) {
  // The list's outside-click monitor has seen this press already and may dismiss the list
  // on the next turn of the loop, before the release; the click still only closes it.
  pressedWhileOpen_ = popupView_ != nullptr;
  QAbstractButton::mousePressEvent(event);
}

void CorvanePopupButtonView::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractButton::mouseReleaseEvent(event);
  pressedWhileOpen_ = false;
}

void CorvanePopupButtonView::buttonAction() {
  const bool closing = popupView_ || pressedWhileOpen_;
  pressedWhileOpen_ = false;
  if (closing) {
    dismissPopupWindow();
    if (selectedIndex_ == -1) selectItemWithTitle(selectedTitle_);
    return;
  }
  const auto sheet = styleSheet_;
  auto value = [&](auto getter) { return sheet ? ((*sheet).*getter)() : std::nullopt; };
  auto* list = new CorvanePopupView(
      corv::ui::Rect{0, 0, double(width()), double(height())}, items_.pieces(), popupWidth, popupMaxWidth,
      value(&QBStyleSheet::textFontName).value_or(QString()), value(&QBStyleSheet::textFieldFontSize).value_or(0),
      value(&QBStyleSheet::elementEdgeToTextMargin).value_or(0), corv::ui::kPopupMaxContentHeight, richCellLHSImages,
      richCellRHSImages, value(&QBStyleSheet::popupViewDefaultBackground).value_or(QColor(0, 0, 0, 0)),
      attributedTitle_.string());
  popupView_ = list;
  list->setTarget(this);
  list->setAction([this](CorvanePopupView* sender) { popupViewAction(sender); });
  list->setSelectedItemColor(value(&QBStyleSheet::textColorHighlight));
  list->setItemColor(value(&QBStyleSheet::textColorDefault));
  list->setHighlightedItemBackgroundColor(value(&QBStyleSheet::buttonHighlightBackground));
  list->setDefaultItemBackgroundColor(value(&QBStyleSheet::popupViewDefaultBackground));

  // Places the list on the screen, in bottom-up screen coordinates.
  QWidget* reference = window();
  const QRect screen = reference && reference->screen() ? reference->screen()->virtualGeometry() : QRect(0, 0, 0, 0);
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  const double screenHeight = screen.y() + screen.height();
  const corv::ui::Rect buttonOnScreen{double(topLeft.x()), screenHeight - topLeft.y() - height(), double(width()),
                                      double(height())};
  const corv::ui::Size listSize{double(list->width()), double(list->height())};
  const auto origin = corv::ui::popupListWindowOrigin(buttonOnScreen, listSize, list->textOffset(),
                                                      popupShouldAlignRightEdge, popupOpensUpwards);
  const QRectF placed = toQt(corv::ui::Rect{origin.x, origin.y, listSize.width, listSize.height}, screenHeight);

  if (window_) window_->deleteLater();
  window_ = new NSBorderlessTransparentWindow(placed.toRect(), reference);
  window_->setContentView(list);
  // Once in its window, so that its click guard runs on the clock of the button's window.
  list->setRoundedPopupViewAllowDismissing(1);
  connect(window_, &NSBorderlessTransparentWindow::windowWillClose, this, [this, closing = window_] {
    // Released on the next turn of the event loop.
    corv::ui::performLater(this, [closing] {
      if (closing) closing->deleteLater();
    });
  });
  window_->show();
  window_->raise();
  list->setSelectedItemString(title());
  if (auto* delegate = dynamic_cast<CorvanePopupButtonViewDelegate*>(delegate_.data())) delegate->pullDownDidOpen(this);
}

void CorvanePopupButtonView::popupViewAction(CorvanePopupView* list) {
  if (!list) return;
  selectedIndex_ = list->selectedTag();
  state_ = 0;
  if (selectedIndex_ == -1) {
    selectItemWithTitle(selectedTitle_);
    dismissPopupWindow();
    return;
  }
  const auto choice = list->lastChoicePoint();
  const corv::ui::Rect listFrame{0, 0, double(list->width()), double(list->height())};
  if (popupAlternateAction_ && choice && corv::ui::popupChoiceInAlternateZone(listFrame, choice->x)) {
    corv::ui::sendActionLater(popupTarget_.data(), this, popupAlternateAction_);
    dismissPopupWindow();
    return;
  }
  selectedTitle_ = list->selectedString();
  setTitle(list->selectedString());
  corv::ui::sendActionLater(popupTarget_.data(), this, popupAction_);
  dismissPopupWindow();
}

void CorvanePopupButtonView::dismissPopupWindow() {
  if (popupView_) {
    // A list taken out of its window no longer watches clicks and keys.
    popupView_->removeMonitors();
    popupView_->deleteLater();
  }
  if (window_) {
    window_->setContentView(nullptr);
    window_->close();
  }
  popupView_ = nullptr;
}
