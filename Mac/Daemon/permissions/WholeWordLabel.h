#pragma once
// A word-wrapped plain-text label that never ends a line inside a word written with spaces
// around it (a command's option "--reload", a path "/dev/uinput"): the toolkit's line
// breaking also breaks after "-" and "/", and a person types a command as its lines show
// it. Such a word, a run of printable ASCII characters other than the space, is broken
// before or after, never inside, and stays whole on a line of its own where it is wider
// than the line; the label is never narrower than its widest word. Elsewhere (between the
// characters of Japanese text, say) lines break where the toolkit breaks them. The text
// is kept as set: text() gives it unchanged. Its margin and indent are not used.

#include <QLabel>
#include <QStringList>

class QFontMetricsF;

namespace agent {

class WholeWordLabel : public QLabel {
 public:
  explicit WholeWordLabel(QWidget* parent = nullptr);

  // The text of each line the label draws when its contents are `width` wide, the spaces
  // and line break a line ends with included: joined they give the text.
  QStringList linesAt(int width) const;
  // The lines of `text` in type of `metrics`, `width` wide: each as long as fits (its
  // ending spaces not counted), and ending where the text breaks its line.
  static QStringList linesOf(const QString& text, const QFontMetricsF& metrics, qreal width);

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The size of the text's lines `width` wide, the contents' margins around them.
  QSize sizeAt(qreal width) const;
};

}  // namespace agent
