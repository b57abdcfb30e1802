/*
 * Draws a row of tabs whose titles and bars take fonts and colours from one style sheet. Every
 * recolouring goes through one static helper that copies a tab's styled title, adds colour and
 * font, and sets it back, where the sheet's kerning is applied again. Hover changes only the
 * title; a click also moves the selected flag and the row's current pointer, then queues the row's
 * action. The awake step must run before clicks do anything, since it loads the row's sheet,
 * connects the tabs and selects the first one.
 */
#include "Mac/CorvUIControls/ButtonRowView.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"

namespace {

const QString kRowSheet = QStringLiteral("buttonRowStyleSheet");

// The tab title font: the sheet's alternate font at its text size (the default font when
// it is missing).
QFont tabFont(const std::shared_ptr<QBStyleSheet>& sheet) {
  return corv::ui::fontWithNameOrDefault(sheet ? sheet->textAlternateFontName() : std::nullopt,
                                         sheet ? sheet->textFieldFontSize().value_or(0) : 0);
}

}  // namespace

// ---- tab

CorvaneHighlightedButton::CorvaneHighlightedButton(QWidget* parent) : QAbstractButton(parent) {
  styleSheet_ = QBStyleSheet::styleSheetForKey(kRowSheet);
  trackingSize_ = size();
  setMouseTracking(true);
  if (styleSheet_) {
    highlightedButtonLeftMargin = styleSheet_->highlightedButtonLeftMargin();
    highlightedButtonRightMargin = styleSheet_->highlightedButtonRightMargin();
  }
}

void CorvaneHighlightedButton::setAttributedTitle(const corv::ui::AttributedString& title) {
  corv::ui::AttributedString copy = title;
  corv::ui::TextAttributes kerning;
  kerning.kerning = styleSheet_ ? styleSheet_->elementKerningValue().value_or(0) : 0;
  // The kerning is set, not summed, so passing a title back through here again and again does not
  // spread it further.
  copy.addAttributes(kerning);
  title_ = copy;
  // Keeps the base class's plain text in step with the styled title.
  setText(copy.string());
  updateGeometry();
  update();
}

// Fractional on purpose: callers round up, because a title drawn in too narrow a tab loses its
// tail. Margins of 10 and 12 around a 40.3 wide title give 62.3, so the tab asks for 63.
double CorvaneHighlightedButton::intrinsicWidth() const {
  return highlightedButtonLeftMargin.value_or(0) + title_.size().width() + highlightedButtonRightMargin.value_or(0);
}

QSize CorvaneHighlightedButton::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(intrinsicWidth())), height());
}

// With a height of 30 the bar spans 27 to 31 from the bottom, so three units of it lie inside the
// tab and the last is cut off by the top edge.
corv::ui::Rect CorvaneHighlightedButton::barRect() const {
  return corv::ui::Rect{0, double(height()) - 3, double(width()), 4};
}

std::optional<QColor> CorvaneHighlightedButton::barColor() const {
  if (!styleSheet_) return std::nullopt;
  return selected_ ? styleSheet_->buttonHighlightBackground() : styleSheet_->buttonDefaultBackground();
}

void CorvaneHighlightedButton::mouseEntered() {
  if (selected_ || invisiblyDisabled_ || !styleSheet_) return;
  ButtonRowView::setButtonColorForWithColorWithFont(this, styleSheet_->buttonHighlightTextColor(), tabFont(styleSheet_));
}

// Goes back to the resting colour. A selected tab is left alone, as its colour belongs to the
// selection and not to hover.
void CorvaneHighlightedButton::mouseExited() {
  if (selected_ || invisiblyDisabled_ || !styleSheet_) return;
  ButtonRowView::setButtonColorForWithColorWithFont(this, styleSheet_->buttonDisabledTextColor(), tabFont(styleSheet_));
}

// Hover counts only inside the size the tab had when it was set up.
void CorvaneHighlightedButton::pointerAt(std::optional<QPointF> position) {
  const bool inside = position && position->x() >= 0 && position->y() >= 0 &&
                      position->x() < trackingSize_.width() && position->y() < trackingSize_.height();
  // Enter and move events both end up here, so only a change of side recolours the title; moves
  // within the tab cost nothing.
  if (inside == pointerInside_) return;
  pointerInside_ = inside;
  inside ? mouseEntered() : mouseExited();
}

void CorvaneHighlightedButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  pointerAt(event->position());
}

void CorvaneHighlightedButton::mouseMoveEvent(QMouseEvent* event) {
  QAbstractButton::mouseMoveEvent(event);
  pointerAt(event->position());
}

void CorvaneHighlightedButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  pointerAt(std::nullopt);
}

// A tab can be hidden while hovered, so the resting colour is restored here without waiting for
// the pointer to leave.
void CorvaneHighlightedButton::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  mouseExited();
}

void CorvaneHighlightedButton::mousePressEvent(QMouseEvent* event) {
  if (invisiblyDisabled_) {
    // The base class never sees the press, so the release makes no click; accepting it also keeps
    // the press from travelling on to the row.
    event->accept();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void CorvaneHighlightedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The title is centred both ways. The extra unit of width keeps rounding from clipping the last
  // character.
  const QSizeF text = title_.size();
  title_.draw(painter, QRectF((width() - text.width()) / 2, (height() - text.height()) / 2, text.width() + 1,
                              text.height()));
  if (auto colour = barColor()) painter.fillRect(corv::ui::toQt(barRect(), height()), *colour);
}

// ---- row

ButtonRowView::ButtonRowView(QWidget* parent) : QWidget(parent) {}

// Indexes used by the row's methods are positions in this list. It follows Qt's child order, not
// the x positions, and hidden tabs count too, so hiding one does not renumber the others.
std::vector<CorvaneHighlightedButton*> ButtonRowView::tabs() const {
  std::vector<CorvaneHighlightedButton*> result;
  for (QObject* child : children())
    if (auto* tab = qobject_cast<CorvaneHighlightedButton*>(child)) result.push_back(tab);
  return result;
}

CorvaneHighlightedButton* ButtonRowView::tabAt(int index) const {
  const auto all = tabs();
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return nullptr;
  return all[static_cast<std::size_t>(index)];
}

void ButtonRowView::awakeFromNib() {
  // Must come before the loop, which takes fonts and colours from the sheet.
  styleSheet_ = QBStyleSheet::styleSheetForKey(kRowSheet);
  bool first = true;
  for (CorvaneHighlightedButton* tab : tabs()) {
    // Drops the connection of an earlier call, so that waking twice does not handle each click
    // twice.
    disconnect(tab, &QAbstractButton::clicked, this, nullptr);
    connect(tab, &QAbstractButton::clicked, this, [this, tab] { buttonAction(tab); });
    if (first) {
      selectButtonAndDeselectOtherButton(tab, nullptr);
    } else {
      selectButtonAndDeselectOtherButton(nullptr, tab);
    }
    first = false;
  }
  // Comes last because selecting and deselecting set the font, which changes the widths the titles
  // need.
  fitTabsToTitles();
}

// An absent colour leaves the title's present colour in place, since only set attributes are
// added; the font is replaced in any case.
void ButtonRowView::setButtonColorForWithColorWithFont(CorvaneHighlightedButton* button,
                                                       const std::optional<QColor>& color, const QFont& font) {
  if (!button) return;
  corv::ui::AttributedString title = button->attributedTitle();
  corv::ui::TextAttributes attributes;
  attributes.foregroundColor = color;
  attributes.font = font;
  title.addAttributes(attributes);
  button->setAttributedTitle(title);
}

// Either argument may be null to skip that half. A selected title takes the sheet's default text
// colour, a resting one its disabled text colour and a hovered one its highlight colour;
// "disabled" here has nothing to do with the flag that blocks clicks.
void ButtonRowView::selectButtonAndDeselectOtherButton(CorvaneHighlightedButton* select,
                                                       CorvaneHighlightedButton* deselect) {
  const QFont font = tabFont(styleSheet_);
  if (select) {
    setButtonColorForWithColorWithFont(select, styleSheet_ ? styleSheet_->buttonDefaultTextColor() : std::nullopt, font);
    current_ = select;
    select->setSelected(true);
    select->update();
  }
  if (deselect) {
    setButtonColorForWithColorWithFont(deselect, styleSheet_ ? styleSheet_->buttonDisabledTextColor() : std::nullopt,
                                       font);
    deselect->setSelected(false);
    deselect->update();
  }
}

void ButtonRowView::buttonAction(CorvaneHighlightedButton* tab) {
  if (!tab || tab->selected()) return;
  // The old selection is read as an argument before the call overwrites it. It is null if that tab
  // has been destroyed, and then nothing is deselected.
  selectButtonAndDeselectOtherButton(tab, current_);
  corv::ui::sendActionLater(target_.data(), tab, action_);
}

// Takes the same path as a click, so the target is told as well, even while the tabs ignore the
// mouse. An index outside the row or a tab already selected does nothing.
void ButtonRowView::selectButtonWithIndex(int index) {
  if (auto* tab = tabAt(index)) buttonAction(tab);
}

int ButtonRowView::buttonIndexFromButton(const QWidget* button) const {
  const auto all = tabs();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == button) return static_cast<int>(i);
  return -1;
}

void ButtonRowView::setButtonTitleAtIndex(const QString& title, int index) {
  CorvaneHighlightedButton* tab = tabAt(index);
  if (!tab) return;
  // The new text takes over the look of the old title's first character, including its state
  // colour. An empty old title has no attributes to hand on.
  tab->setAttributedTitle(corv::ui::AttributedString(title, tab->attributedTitle().attributesAt(0)));
  fitTabsToTitles();
}

// Tabs only grow here; a shorter title leaves its tab as wide as before.
void ButtonRowView::fitTabsToTitles() {
  bool grown = false;
  for (CorvaneHighlightedButton* tab : tabs()) {
    const int needed = static_cast<int>(std::ceil(tab->intrinsicWidth()));
    if (needed <= tab->width()) continue;
    // QRect's right edge is the last column inside, so a neighbour that touches the tab still
    // counts as after it. A tab at 0 that grows from 50 to 62 has its right edge at 49, and the
    // neighbour at 50 moves to 62.
    const int rightEdge = tab->geometry().right();
    for (QObject* child : children())
      if (auto* after = qobject_cast<QWidget*>(child); after && after != tab && after->x() > rightEdge)
        after->move(after->x() + needed - tab->width(), after->y());
    grown = true;
    // Resized only after the neighbours have moved, as their shift is computed from the old width.
    tab->resize(needed, tab->height());
  }
  if (!grown) return;
  int end = width();
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child)) end = std::max(end, w->geometry().right() + 1);
  resize(end, height());
  // In a parent 300 wide, a row at 200 that grew to 120 moves to 180. A row wider than its parent
  // stops at 0 and runs over on the right.
  if (const QWidget* parent = parentWidget(); parent && geometry().right() >= parent->width())
    move(std::max(0, parent->width() - width()), y());
}

void ButtonRowView::showButtonWithIndexVisible(int index, bool visible) {
  CorvaneHighlightedButton* tab = tabAt(index);
  if (!tab) return;
  // The delegate is asked only when this tab is to be shown, and its answer replaces the request,
  // so asking to show may hide the tab. Without a delegate of the right type or an opinion from
  // it, the request stands.
  if (visible && tab->attributedTitle().string().toUpper() == QStringLiteral("TRAVEX")) {
    if (auto* delegate = dynamic_cast<ButtonRowViewDelegate*>(delegate_.data())) {
      if (auto supported = delegate->isTravexSupported()) {
        tab->setHidden(!*supported);
        return;
      }
    }
  }
  tab->setHidden(!visible);
}

// Hides QWidget's non-virtual method of the same name: a call through a QWidget pointer disables
// the row in Qt's usual way instead.
void ButtonRowView::setEnabled(bool enabled) {
  for (CorvaneHighlightedButton* tab : tabs()) tab->setInvisiblyDisabled(!enabled);
}

bool ButtonRowView::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    // A background below the first child, each time the row moves.
    auto* background = new RMSkinnedView(this);
    background->setGeometry(rect());
    // A copy of the list, because restacking the background reorders the children being walked.
    const auto kids = children();
    for (QObject* child : kids) {
      if (child != background && child->isWidgetType()) {
        background->stackUnder(static_cast<QWidget*>(child));
        break;
      }
    }
  }
  return QWidget::event(event);
}
