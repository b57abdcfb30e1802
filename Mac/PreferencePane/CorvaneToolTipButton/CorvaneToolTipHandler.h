#pragma once
// The delayed tool tip of a button: one second after the pointer enters, a small frameless
// panel with the text shows just above the view, until the pointer leaves. A show that
// finds the pointer gone, or a panel already up, does nothing, so a handler shows one panel
// at most. The delay runs on the loop the handler is made with (its window's).

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "Platform/runloop/RunLoop.h"

class CorvaneToolTipHandler : public std::enable_shared_from_this<CorvaneToolTipHandler> {
 public:
  static constexpr double kShowDelaySeconds = 1.0;
  static constexpr int kGapAboveView = 6;

  // `loop` outlives the handler.
  static std::shared_ptr<CorvaneToolTipHandler> corvaneToolTipHandlerWithText(const QString& text,
                                                                              runloop::RunLoop& loop);
  CorvaneToolTipHandler(QString text, runloop::RunLoop& loop);
  ~CorvaneToolTipHandler();

  void mouseEntered(QWidget* view);
  void mouseExited();
  void showToolTipIfMouseStillInside(QWidget* view);

  // Builds, places and shows a panel for the view; the caller owns it.
  static QWidget* showToolTipWithText(QWidget* view, const QString& text);
  // The text in the tool tip's colour and font, as rich text.
  static QString attributedToolTip(const QString& text);
  // Where a panel's lower-left corner goes: on screen, the view's left edge, 6 points above
  // its top; (0, 0) without a view in a window.
  static QPoint anchorPoint(QWidget* view);

  bool mouseStillInside() const { return mouseStillInside_; }
  const QString& toolTipText() const { return toolTipText_; }
  QWidget* panel() const { return panel_; }

 private:
  bool mouseStillInside_ = false;
  QString toolTipText_;
  QPointer<QWidget> panel_;
  runloop::RunLoop& loop_;
};
