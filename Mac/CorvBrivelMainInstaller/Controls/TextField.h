#pragma once
// A short HTML text (links, bold, line breaks) in a read-only text browser without
// background or scrolling. A clicked link never navigates the control: it goes to the
// delegate, or without one to the desktop's browser.

#include <QString>
#include <QWidget>
#include <QColor>

class QTextBrowser;
class QUrl;

namespace desktop {
class Launcher;
}

class TextFieldLinkDelegate {
 public:
  virtual ~TextFieldLinkDelegate() = default;
  virtual void linkClicked(const QUrl& url) = 0;
};

class TextField : public QWidget {
 public:
  // `launcher` opens links when there is no delegate.
  explicit TextField(desktop::Launcher& launcher, QWidget* parent = nullptr);

  // Line breaks become "<br>".
  void setText(const QString& text);
  QString text() const { return text_; }

  QString fontName;      // empty: "Helvetica-Regular"
  double fontSize = 0;   // 0: 24
  QColor fontColor;      // invalid: the dark grey
  QString boldFontName;  // empty: "Helvetica-Bold"
  double lineHeight = 0; // 0: the font size
  TextFieldLinkDelegate* delegate = nullptr;

  // The page shown for the text; empty for an empty text.
  QString page() const;
  // Builds the page again after a change of the font settings.
  void reload();

  QTextBrowser* browser() const { return browser_; }
  // What a click on a link does.
  void linkActivated(const QUrl& url);

 private:
  desktop::Launcher& launcher_;
  QTextBrowser* browser_;
  QString text_;
};
