#pragma once
// The installer's drawn button: a filled rectangle with an inner border and a centred
// label. It clicks when the mouse is released inside it.

#include <QAbstractButton>
#include <QColor>
#include <QSize>

class CorvButton : public QAbstractButton {
 public:
  explicit CorvButton(QWidget* parent = nullptr);

  QString fontName;        // empty: "Helvetica-Bold"
  double fontSize = 0;     // 0: half the height
  QColor fontColor;        // invalid: white
  QColor backgroundColor;  // invalid: the dark grey
  QColor borderColor;      // invalid: no border
  double borderThickness = 0;
  bool pressed = false;

  // The label, "BUTTON" without text.
  QString label() const { return text().isEmpty() ? QStringLiteral("BUTTON") : text(); }
  QFont labelFont() const;
  QSize labelSize() const;
  // The size the button asks for: its own where the label fits, else the label's plus 30.
  QSize intrinsicContentSize() const;
  QSize sizeHint() const override { return intrinsicContentSize(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
