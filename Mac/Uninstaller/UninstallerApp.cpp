/*
 * Filters events ahead of Qt's delivery: a right-button press or double-click is reported as
 * handled and reaches no widget.
 */
#include "Mac/Uninstaller/UninstallerApp.h"

#include <QMouseEvent>

namespace setup {

bool UninstallerApp::isRightButtonPress(const QEvent* event) {
  // Qt sends a double-click in place of the second press, so both types count. The type must be
  // known before the cast.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
  return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
}

bool UninstallerApp::notify(QObject* receiver, QEvent* event) {
  if (isRightButtonPress(event)) return true;
  return QApplication::notify(receiver, event);
}

}  // namespace setup
