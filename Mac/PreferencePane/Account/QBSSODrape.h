#pragma once
// The drape: a grey overlay with a spinner laid over a window's content while an account
// request runs; it takes the clicks meant for the window under it.

#include <QWidget>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"

namespace prefpane {

class QBSSODrape : public QWidget {
 public:
  QBSSODrape();
  // Covers `window` and starts the spinner.
  void coverWindow(QWidget* window);
  // Takes the drape away and stops the spinner.
  void uncover();
  CorvaneProgressIndicator* spinner() const { return spinner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CorvaneProgressIndicator* spinner_;
};

}  // namespace prefpane
