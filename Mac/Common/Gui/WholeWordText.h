#pragma once
// A read-only, word-wrapped plain text that a person selects and copies as any text: a drag,
// a double or triple click, Ctrl+C, the context menu's Copy, the X primary selection. Its
// lines never end inside a word written with spaces around it (a command's option
// "--reload", a path "/dev/uinput", a unit "corvane-agent.service"): the toolkit's line
// breaking also breaks after "-" and "/", and a person types a command as its lines show
// it. Such a word, a run of printable ASCII characters other than the space, is broken
// before or after, never inside, and stays whole on a line of its own where it is wider
// than the line; the text is never narrower than its widest word. Elsewhere (between the
// characters of Japanese text, say) lines break where the toolkit breaks them. What is
// copied is the text as set; text() gives it unchanged. It takes its colours from the
// window behind it (the text in the palette's WindowText, no background of its own). Each
// time it shows, its lines are laid out anew: a process may replace its application object
// (the X server it showed on went away) under windows that outlive it.

#include <QStringList>
#include <QTextEdit>

class QMimeData;
class QTextDocument;

namespace corv {

class WholeWordText : public QTextEdit {
 public:
  explicit WholeWordText(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;  // as set

  // The text of each line it shows when `width` wide, the spaces and line break a line
  // ends with included: joined they give the text.
  QStringList linesAt(int width) const;
  // As it shows them now, at its width.
  QStringList lines() const;

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The shown text laid out `width` wide (its frame's width not counted; -1: unwrapped).
  std::unique_ptr<QTextDocument> laidOut(qreal width) const;
  static QStringList linesOf(const QTextDocument& document);
  QSize sizeAt(qreal width) const;  // the frame included
  void takeWindowColours();

  QString text_;
};

}  // namespace corv
