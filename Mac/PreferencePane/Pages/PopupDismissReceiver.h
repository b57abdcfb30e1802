#pragma once
// Takes a popup view's dismissal to the page that laid it out: popup views tell a
// QObject, and page classes are not QObjects.

#include <QObject>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"

namespace prefpane {

template <class Page>
class PopupDismissReceiver final : public QObject, public CorvaneRectangularPopupViewDelegate {
 public:
  explicit PopupDismissReceiver(Page& page) : page_(page) {}
  void popupDidDismiss(CorvaneRectangularPopupView* popup) override { page_.popupDidDismiss(popup); }

 private:
  Page& page_;
};

}  // namespace prefpane
