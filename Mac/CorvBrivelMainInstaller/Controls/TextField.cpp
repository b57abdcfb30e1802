/*
 * Shows a short HTML text in a QTextBrowser and takes over what its links do. Setting the text
 * stores it and renders a page with the current font fields written into its style, so a later
 * change of those fields shows only after reload(). A click arrives through anchorClicked and goes
 * on to the delegate or the launcher. The delegate is a plain pointer that is not owned here, so
 * it must stay valid while it is set.
 */
#include "Mac/CorvBrivelMainInstaller/Controls/TextField.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"
#include "Platform/desktop/Launcher.h"

TextField::TextField(desktop::Launcher& launcher, QWidget* parent)
    : QWidget(parent), launcher_(launcher), browser_(new QTextBrowser(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  // With link opening off, a click only emits anchorClicked and the browser does not load the
  // target in place of the text.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->setFrameShape(QFrame::NoFrame);
  browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser_->setContextMenuPolicy(Qt::NoContextMenu);
  // Links react to the mouse, but the text cannot be selected.
  browser_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  browser_->viewport()->setAutoFillBackground(false);
  browser_->setStyleSheet("background: transparent;");
  QObject::connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { linkActivated(url); });
}

void TextField::setText(const QString& text) {
  text_ = text;
  // The text is used as markup, so a literal < or & has to arrive already escaped.
  text_.replace("\n", "<br>");
  reload();
}

void TextField::reload() { browser_->setHtml(page()); }

QString TextField::page() const {
  if (text_.isEmpty()) return {};
  // Fractions are dropped, so 13.8 becomes 13. The line height below falls back to the font size,
  // and then to 24.
  const unsigned size = static_cast<unsigned>(std::trunc(fontSize != 0 ? fontSize : 24));
  const unsigned line = static_cast<unsigned>(std::trunc(lineHeight != 0 ? lineHeight : (fontSize != 0 ? fontSize : 24)));
  QColor color = fontColor.isValid() ? fontColor : Additions::corvDarkGreyTwoColor();
  const QString colorText = QString::fromStdString(Additions::hex(color).value_or("#222425"));
  // The text goes in with the last arg call, which fills its three places in a single pass; a %1
  // inside the text is therefore left alone.
  QString page =
      QString("<html><head><style>* { margin: 0; padding: 0; -webkit-touch-callout: none; -webkit-user-select: none; } "
              "html, body { overflow: hidden; } div { font-size: %1px; color: %2; font-family:'%3'; line-height: %4px; } "
              "a, u, b { text-decoration: none; color: %5; font-family:'%6'; }</style></head><body><div>%7</div></body></html>")
          .arg(size)
          .arg(colorText, fontName.isEmpty() ? "Helvetica-Regular" : fontName)
          .arg(line)
          .arg(colorText, boldFontName.isEmpty() ? "Helvetica-Bold" : boldFontName, text_);
  // Text with "\r\n" breaks still holds the "\r" after setText: "a\r\nb" is "a\r<br>b" until this
  // line.
  page.remove('\r');
  page.replace("\n", "<br>");
  return page;
}

void TextField::linkActivated(const QUrl& url) {
  // The control never navigates: the page stays as it is.
  if (url.isEmpty() || url.toString() == "about:blank") return;
  if (delegate) {
    delegate->linkClicked(url);
  } else {
    // The address is one argument of its own and fully encoded, so spaces in it cannot split it.
    launcher_.launch({"xdg-open", url.toString(QUrl::FullyEncoded).toStdString()}, false);
  }
}
