/*
 * Shows a text as an HTML page in an embedded browser that neither scrolls nor follows links
 * itself. setText stores the text and load() builds the page from it and the public style fields,
 * so a changed style shows only after the next load. Each page loaded is laid out at the field's
 * width, which gives the field its height, and the delegate hears of it from the event loop.
 */
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"

#include <QLoggingCategory>
#include <QTextBrowser>
#include <QTextDocument>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIStrings.h"

namespace {

Q_LOGGING_CATEGORY(fieldLinks, "corvane.uicontrols.links")

// A browser that never fetches anything: images and style sheets referred to by the
// text are not loaded.
class LocalOnlyBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

CorvaneWebKitTextField::CorvaneWebKitTextField(QWidget* parent) : QWidget(parent) {
  browser_ = new LocalOnlyBrowser(this);
  // With link opening off, a click just emits anchorClicked; otherwise the browser would navigate
  // and replace the page.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->setFrameShape(QFrame::NoFrame);
  browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser_->setContextMenuPolicy(Qt::NoContextMenu);
  browser_->viewport()->setAutoFillBackground(false);
  browser_->setStyleSheet(QStringLiteral("background: transparent"));
  // Without a margin the document's height is the text's height, which intrinsicContentSize
  // reports.
  browser_->document()->setDocumentMargin(0);
  browser_->setGeometry(rect());
  connect(browser_, &QTextBrowser::anchorClicked, this, &CorvaneWebKitTextField::linkActivated);
}

// Meant to run once per text: a second call would look up the already localized text as a key.
void CorvaneWebKitTextField::commonUnpack() {
  const auto& strings = corv::ui::UIStrings::of(*this);
  const QString localized = strings.XlocalizedStringForKey(text_, QStringLiteral("Localizable")).value_or(text_);
  // This already loads a page with the style as it stands, which is what remains when there is no
  // default sheet.
  setText(strings.brandedString(localized));
  auto sheet = QBStyleSheet::styleSheetForKey(QStringLiteral("defaultStyleSheet"));
  if (!sheet) return;
  // Empty and 0 mean unset here, so a deliberate 0 is replaced too.
  if (fontName.isEmpty()) fontName = sheet->textFontName().value_or(QString());
  if (boldFontName.isEmpty()) boldFontName = sheet->textFontName().value_or(QString());
  if (fontSize == 0) fontSize = sheet->textFieldFontSize().value_or(0);
  if (!fontColor) fontColor = sheet->textColorDefault();
  if (!linkColor) linkColor = sheet->textColorHighlight();
  // Has to follow the font size: with 13 from the sheet, an unset line height becomes 13 as well.
  if (lineHeight == 0) lineHeight = fontSize;
  if (kerning == 0) kerning = sheet->elementKerningValue().value_or(0);
  if (alignment.isEmpty()) alignment = QStringLiteral("left");
  load();
}

void CorvaneWebKitTextField::setText(const QString& text) {
  text_ = corv::ui::htmlTextWithBreaks(text);
  load();
}

std::optional<QString> CorvaneWebKitTextField::fullHTML() const {
  corv::ui::HtmlTextStyle style;
  style.alignment = alignment.isEmpty() ? QStringLiteral("left") : alignment;
  style.fontSize = fontSize;
  style.fontColor = fontColor;
  style.fontName = fontName;
  style.lineHeight = lineHeight;
  style.linkColor = linkColor;
  style.boldFontName = boldFontName;
  return corv::ui::htmlTextPage(text_, style, corv::ui::UIStrings::of(*this));
}

void CorvaneWebKitTextField::load() {
  // An empty text keeps the page shown before.
  const auto page = fullHTML();
  if (!page) return;
  shownPage_ = *page;
  browser_->setHtml(*page);
  // The width must be set before updateGeometry, since the size hint reads the height that results
  // from wrapping at it.
  browser_->document()->setTextWidth(width());
  loaded_ = true;
  updateGeometry();
  QPointer<CorvaneWebKitTextField> self(this);
  corv::ui::performLater(this, [self] {
    if (!self) return;
    // The delegate is looked up when this runs, so one set right after setText is still told. A
    // destroyed delegate reads as null, and one that does not implement the interface fails the
    // cast.
    if (auto* delegate = dynamic_cast<CorvaneWebKitTextFieldLinkDelegate*>(self->delegate_.data()))
      delegate->webviewDidFinishLoading(self);
  });
}

void CorvaneWebKitTextField::linkActivated(const QUrl& url) {
  if (!url.isValid() || url.toString() == QStringLiteral("about:blank")) return;
  auto* delegate = dynamic_cast<CorvaneWebKitTextFieldLinkDelegate*>(delegate_.data());
  if (delegate && delegate->handlesLinks())
    delegate->linkClicked(url);
  else
    qCWarning(fieldLinks) << "link not opened, the text field has no delegate for it:" << url.scheme();
}

QSizeF CorvaneWebKitTextField::intrinsicContentSize() const {
  if (!loaded_) return {0, 0};
  // Wraps again at the current width before measuring; a narrower field gets more lines and a
  // greater height.
  browser_->document()->setTextWidth(width());
  return {double(width()), browser_->document()->size().height()};
}

QSize CorvaneWebKitTextField::sizeHint() const { return intrinsicContentSize().toSize(); }

void CorvaneWebKitTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  browser_->setGeometry(rect());
  browser_->document()->setTextWidth(width());
}
