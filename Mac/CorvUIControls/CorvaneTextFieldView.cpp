/*
 * Shows styled text as a label or, when editable, through a child line editor, with a variant that
 * paints a rounded background behind it. Nearly every change of text, colour or state goes through
 * setAttributedStringValue, which lays the field's look over the text, stores it and brings the
 * editor into line. Typing takes the same path back from the editor, with the delegate told around
 * it. Look values come from the style sheet just where the owner left them unset.
 */
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/TextSubstitutions.h"
#include "Mac/CorvUIControls/UIStrings.h"

CorvaneTextFieldView::CorvaneTextFieldView(QWidget* parent, bool fromInterfaceFile) : QWidget(parent) {
  // Clicks on the field itself reach the view behind it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A field from an interface file waits for awakeFromNib, so values set in between count as the
  // owner's and the sheet does not replace them.
  if (!fromInterfaceFile) setUp();
}

// Fills unset values only. What one call took from the sheet counts as set in the next, so calling
// it again does not bring in values from a different sheet for those.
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
  const corv::ui::UIStrings& strings = corv::ui::UIStrings::of(*this);
  // Each result gets its own variable so that all three substitutions run; joined with || the
  // later ones would be skipped after the first success.
  const bool decrypted = corv::ui::performDecryptionSubstitutions(text, strings);
  const bool coloured = corv::ui::performColorSubstitutions(text);
  const bool branded = corv::ui::performBrandSubstitutions(text, strings);
  if (!decrypted && !coloured && !branded) return;
  if (!coloured) {
    setAttributedStringValue(text);
    return;
  }
  // The colour runs of the tags stay until the next re-application.
  const auto colour = textFieldTextColor_;
  textFieldTextColor_.reset();
  setAttributedStringValue(text);
  // Put back by plain assignment: setTextFieldTextColor would apply the text again and cover the
  // tags' colours.
  textFieldTextColor_ = colour;
}

// Lays alignment, font, kerning and colour over the whole text. Left alignment is not laid over,
// so runs keep their own, and the font needs both a name and a size.
void CorvaneTextFieldView::setAttributedStringValue(const corv::ui::AttributedString& value) {
  corv::ui::AttributedString copy = value;
  corv::ui::TextAttributes whole;
  if (alignment_ != Qt::AlignLeft) whole.alignment = alignment_;
  if (textFieldFont && textFieldTextSize) whole.font = corv::ui::fontWithName(*textFieldFont, *textFieldTextSize);
  if (elementKerningValue) whole.kerning = elementKerningValue;
  // The disabled colour is for labels only: an editable field keeps its normal colour even while
  // disabled.
  whole.foregroundColor = editable_ || isEnabled() ? textFieldTextColor_ : textFieldDisabledTextColor;
  copy.addAttributes(whole);
  value_ = copy;
  updateGeometry();
  update();
  // While typing, the editor already holds this text. Setting it again would move the cursor to
  // the end and clear the undo history, so it is set only when it differs.
  if (editor_ && editor_->text() != value_.string()) editor_->setText(value_.string());
  styleEditor();
}

// Writes the alignment straight into both texts, since setAttributedStringValue skips left
// alignment: going from right to left through it would leave the text on the right.
void CorvaneTextFieldView::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  corv::ui::TextAttributes aligned;
  aligned.alignment = alignment;
  value_.addAttributes(aligned);
  placeholder_.addAttributes(aligned);
  if (editor_) editor_->setAlignment(alignment_);
  update();
}

// A text that starts at the left edge is drawn 2 in from it.
int CorvaneTextFieldView::leftInset() const { return alignment_ & (Qt::AlignRight | Qt::AlignHCenter) ? 0 : 2; }

void CorvaneTextFieldView::setEditable(bool editable) {
  // Also keeps a repeated call from making a second editor.
  if (editable == editable_) return;
  editable_ = editable;
  setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
  if (editable) {
    editor_ = new QLineEdit(this);
    editor_->setObjectName("fieldEditor");
    editor_->setFrame(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->setText(value_.string());
    editor_->setGeometry(rect());
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) { editorEdited(text); });
    connect(editor_, &QLineEdit::editingFinished, this, [this] { editorFinished(); });
    // Focus given to the field lands in the editor.
    setFocusProxy(editor_);
    setFocusPolicy(Qt::StrongFocus);
    editor_->show();
  } else {
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
    delete editor_;
    editor_ = nullptr;
    // The flag starts afresh for the next editor, whose first edit must count as a beginning.
    editing_ = false;
  }
  backgroundColor_ = editable_ ? std::optional<QColor>(CorvaneAdditions::ostrelLightGray()) : std::nullopt;
  // Applied again because the text colour depends on being editable; this also styles a newly made
  // editor.
  setAttributedStringValue(value_);
}

// The editor shows the field's font and colour on a clear background; the field paints
// the rest of its look.
void CorvaneTextFieldView::styleEditor() {
  if (!editor_) return;
  if (textFieldFont && textFieldTextSize)
    if (auto font = corv::ui::fontWithName(*textFieldFont, *textFieldTextSize)) editor_->setFont(*font);
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  if (textFieldTextColor_) palette.setColor(QPalette::Text, *textFieldTextColor_);
  editor_->setPalette(palette);
  editor_->setAlignment(alignment_);
}

// The first edit opens an editing session. Typing "a" into an empty field calls the begin method
// while the stored text is still empty, then stores "a" and calls the change method.
void CorvaneTextFieldView::editorEdited(const QString& text) {
  if (!editing_) {
    editing_ = true;
    if (delegate_) delegate_->controlTextDidBeginEditing(this);
  }
  setStringValue(text);
  if (delegate_) delegate_->controlTextDidChange(this);
}

void CorvaneTextFieldView::editorFinished() {
  // A line edit can report the finish on Return and again on losing focus; the flag lets one end
  // through per session, and none if nothing was typed.
  if (!editing_) return;
  editing_ = false;
  if (delegate_) delegate_->controlTextDidEndEditing(this);
}

// A key the editor does not take comes back to its parent, the field: it goes on from
// there as from any widget, not back into the editor.
void CorvaneTextFieldView::keyPressEvent(QKeyEvent* event) {
  if (!editor_ || forwardingKey_) return QWidget::keyPressEvent(event);
  // An unaccepted key travels to the parent inside sendEvent, so this method is entered again
  // before the call returns. The flag sends that second pass to QWidget; without it the key would
  // go round endlessly.
  forwardingKey_ = true;
  QCoreApplication::sendEvent(editor_, event);
  forwardingKey_ = false;
}

void CorvaneTextFieldView::keyReleaseEvent(QKeyEvent* event) {
  if (!editor_ || forwardingKey_) return QWidget::keyReleaseEvent(event);
  forwardingKey_ = true;
  QCoreApplication::sendEvent(editor_, event);
  forwardingKey_ = false;
}

void CorvaneTextFieldView::resizeEvent(QResizeEvent* event) {
  // No layout manages the editor, so it has to follow the field's size here.
  if (editor_) editor_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

// No value means no change; an empty string does clear the text. The new text takes the attributes
// of the old text's first character throughout, so a mix of styles is not carried over.
void CorvaneTextFieldView::setStringValue(const std::optional<QString>& value) {
  if (!value) return;
  setAttributedStringValue(corv::ui::AttributedString(*value, value_.attributesAt(0)));
}

void CorvaneTextFieldView::setTextFieldTextColor(const std::optional<QColor>& color) {
  textFieldTextColor_ = color;
  setAttributedStringValue(value_);
}

// The look comes from the sheet and not from the field's own font or colour values; without a
// sheet the placeholder has no attributes.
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
  // The colour choice depends on the enabled state, so the text is applied again.
  if (event->type() == QEvent::EnabledChange) setAttributedStringValue(value_);
  QWidget::changeEvent(event);
}

// Only the size of the width constraint counts: -200 measures the same as 200. The height gets 1
// extra, as in heightForWidth.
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
  // Rounded up so that the text is not cut: 80.2 by 15 becomes 81 by 15.
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

bool CorvaneTextFieldView::hasHeightForWidth() const { return !editable_ && !widthConstraint; }

int CorvaneTextFieldView::heightForWidth(int width) const {
  const auto& shown = value_.isEmpty() ? placeholder_ : value_;
  // Measures the width that painting leaves for the text: 100 gives 98 when left-aligned and 100
  // when centred. The floor of 1 keeps very narrow widths positive.
  const double room = std::max(1, width - leftInset());
  return static_cast<int>(std::ceil(shown.sizeForWidth(room).height() + 1));
}

void CorvaneTextFieldView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backgroundColor_ && backgroundColor_->alpha() > 0) painter.fillRect(rect(), *backgroundColor_);
  QRectF text(rect());
  text.adjust(leftInset(), 0, 0, 0);
  // An editable field's editor draws its text; the field draws the placeholder only.
  if (editor_ && !value_.isEmpty()) return;
  const auto& shown = value_.isEmpty() ? placeholder_ : value_;
  shown.drawWrapped(painter, text);
}

CorvaneRoundedTextFieldView::CorvaneRoundedTextFieldView(QWidget* parent, bool fromInterfaceFile)
    : CorvaneTextFieldView(parent, fromInterfaceFile) {
  // A field without a parent waits for the parent change event: the sheet is looked up from the
  // field's place, and obtainProperties does its work only once.
  if (parent) updateLayers();
}

void CorvaneRoundedTextFieldView::obtainProperties() {
  // After the first run the values stay, even if the field moves to another parent.
  if (gotRoundedProperties_) return;
  roundedStyleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (roundedStyleSheet_) {
    if (!roundedTextFieldCornerRadius) roundedTextFieldCornerRadius = roundedStyleSheet_->elementCornerRadius();
    if (!roundedTextFieldLineColor) roundedTextFieldLineColor = roundedStyleSheet_->buttonBorderColor();
  }
  // The clear fallback makes paintEvent skip the rounded background.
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
    // The inner block ends this painter before the base class opens its own: a widget can have
    // only one active painter at a time.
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
