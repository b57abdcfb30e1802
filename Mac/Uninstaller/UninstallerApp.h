#pragma once
// The uninstaller's application object: every event takes the standard way except
// presses of the right mouse button, which are dropped.

#include <QApplication>

namespace setup {

class UninstallerApp final : public QApplication {
 public:
  UninstallerApp(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  static bool isRightButtonPress(const QEvent* event);
};

}  // namespace setup
