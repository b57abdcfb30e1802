#pragma once
// A painted text of the arrangement editor that can be clicked: its text is drawn in
// "Helvetica Neue Light" at its font size, black while enabled and grey while not, and its
// bounds are the size the text needs. A release sends its action to its target on the
// next turn of the event loop. A plain text set with setString() replaces the styled one
// and is drawn with the layer's own font size in the default font and colour.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace prefpane {

class QBUIClickableTextLayer : public QObject {
 public:
  using Action = std::function<void(QBUIClickableTextLayer*)>;

  explicit QBUIClickableTextLayer(const QString& text, double fontSize = 14);

  // Styles the text (font, maximum line height, colour) and sizes the layer to it.
  void updateString(const QString& text);
  // The text as given, without the layer's style.
  void setString(const QString& text);
  const QString& string() const { return text_; }
  bool isStyled() const { return styled_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  double textFontSize() const { return textFontSize_; }
  void setTextFontSize(double size) { textFontSize_ = size; }
  double maximumLineHeight() const { return textFontSize_ + 4; }
  QFont font() const;
  QColor color() const;
  bool centred() const { return centred_; }
  void setCentred(bool centred) { centred_ = centred; }
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale; }

  // In the superlayer's unflipped coordinates; the size is set by updateString().
  const QRectF& frame() const { return frame_; }
  void setFrame(const QRectF& frame) { frame_ = frame; }

  void setTarget(QObject* target) { target_ = target; }
  QObject* target() const { return target_; }
  void setAction(Action action) { action_ = std::move(action); }

  void mouseDown();
  void mouseUp();

  // Draws the text into a rectangle of the widget.
  void paint(QPainter& painter, const QRectF& widgetRect) const;

 private:
  QString text_;
  bool styled_ = false;
  bool enabled_ = true;
  bool centred_ = false;
  double textFontSize_;
  double contentsScale_ = 1;
  QRectF frame_;
  QPointer<QObject> target_;
  Action action_;
};

}  // namespace prefpane
