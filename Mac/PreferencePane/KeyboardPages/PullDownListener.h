#pragma once
// Hears a page's choice popups open their item lists and tells the page, which makes the
// hover zone under the pointer the active one. Main thread.

#include <QObject>

#include <functional>
#include <utility>

#include "Mac/CorvUIControls/CorvanePopupButtonView.h"

namespace prefpane::keyboardpages {

class PullDownListener final : public QObject, public CorvanePopupButtonViewDelegate {
 public:
  explicit PullDownListener(std::function<void(CorvanePopupButtonView*)> opened) : opened_(std::move(opened)) {}
  void pullDownDidOpen(CorvanePopupButtonView* button) override {
    if (opened_) opened_(button);
  }

 private:
  std::function<void(CorvanePopupButtonView*)> opened_;
};

}  // namespace prefpane::keyboardpages
