#include "Mac/PreferencePane/Sheets/QBUIUnresponsiveView.h"

#include <QEvent>
#include <QKeyEvent>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

QBUIUnresponsiveView::QBUIUnresponsiveView(QWidget* window)
    : QWidget(window), window_(window), effect_(new QGraphicsOpacityEffect(this)), fade_(effect_, "opacity") {
  setObjectName("QBUIUnresponsiveView");
  QPalette shade = palette();
  shade.setColor(QPalette::Window, CorvaneAdditions::ostrelDarkGray());
  setPalette(shade);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  effect_->setOpacity(0);
  setGraphicsEffect(effect_);
  fade_.setDuration(kFadeMilliseconds);
  if (window_) {
    window_->installEventFilter(this);
    followWindow();
    show();
  }
}

void QBUIUnresponsiveView::followWindow() { setGeometry(0, 2, window_->width(), window_->height()); }

bool QBUIUnresponsiveView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) followWindow();
  return QWidget::eventFilter(watched, event);
}

// Every input event stops here, but for the Escape key: a click on the shade gives it the
// focus, and the key goes on to the window, whose sheet takes it.
bool QBUIUnresponsiveView::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      event->ignore();
      return false;
    }
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

void QBUIUnresponsiveView::fadeTo(double alpha, std::function<void()> done) {
  fade_.stop();
  QObject::disconnect(&fade_, nullptr, this, nullptr);
  fade_.setStartValue(effect_->opacity());
  fade_.setEndValue(alpha);
  if (done) QObject::connect(&fade_, &QAbstractAnimation::finished, this, std::move(done));
  fade_.start();
}

}  // namespace prefpane
