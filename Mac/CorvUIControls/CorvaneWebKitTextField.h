#pragma once
// A short text with links, bold and underlined words, shown as a small HTML page (no
// scripts, nothing fetched from elsewhere). Link clicks go to the delegate its maker hands
// it (a field without one opens none and logs the click); the field's height is its
// document's height.

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "Mac/CorvUIControls/HtmlTextPage.h"

class QTextBrowser;
class CorvaneWebKitTextField;

class CorvaneWebKitTextFieldLinkDelegate {
 public:
  virtual ~CorvaneWebKitTextFieldLinkDelegate() = default;
  // Each has a default: links are dropped, loading ends silently.
  virtual bool handlesLinks() const { return true; }
  virtual void linkClicked(const QUrl&) {}
  virtual void webviewDidFinishLoading(CorvaneWebKitTextField*) {}
};

// A delegate that hands each clicked link to a function (the maker's opener).
class CorvaneWebKitTextFieldLinkForwarder : public QObject, public CorvaneWebKitTextFieldLinkDelegate {
 public:
  explicit CorvaneWebKitTextFieldLinkForwarder(std::function<void(const QUrl&)> open) : open_(std::move(open)) {}
  void linkClicked(const QUrl& url) override { open_(url); }

 private:
  std::function<void(const QUrl&)> open_;
};

class CorvaneWebKitTextField : public QWidget {
  Q_OBJECT
 public:
  explicit CorvaneWebKitTextField(QWidget* parent = nullptr);

  // Takes the text as a localization key and fills unset style values from the default sheet.
  void commonUnpack();
  void setText(const QString& text);
  const QString& text() const { return text_; }
  std::optional<QString> fullHTML() const;
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  QString fontName;
  double fontSize = 0;
  std::optional<QColor> fontColor;
  std::optional<QColor> linkColor;
  QString boldFontName;
  double lineHeight = 0;
  double kerning = 0;
  QString alignment;

  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;
  QTextBrowser* browser() const { return browser_; }
  // What the browser was last given to show.
  const QString& shownPage() const { return shownPage_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load();
  void linkActivated(const QUrl& url);

  QTextBrowser* browser_;
  QString text_;
  QString shownPage_;
  bool loaded_ = false;
  QPointer<QObject> delegate_;
};
