#pragma once
// A popup class for the mouse pages' tests that records what a page opened it for: the
// control, whether its list opens at once, and its view, where the page placed it.

#include <QPointer>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"

namespace prefpane::mousepages::testing {

// What a page opened a popup for.
struct OpenedPopup {
  std::int32_t controlId = 0;
  bool forceListOpen = false;
  QPointer<CorvaneRectangularPopupView> view;
};

class RecordingPopup final : public AssignmentPopupViewControllerProtocol {
 public:
  RecordingPopup(std::vector<OpenedPopup>& opened, std::int32_t controlId, bool forceListOpen) : opened_(opened) {
    view_ = new CorvaneRectangularPopupView;
    view_->setObjectName("recordingPopup");
    opened_.push_back({controlId, forceListOpen, view_});
  }
  void setDelegate(AssignmentPopupDelegate*) override {}
  void setArrayAdditionalAssignments(plist::Array) override {}
  void setLocalizedEntries(std::map<std::string, std::string>) override {}
  void setApplyToAllButtonVisible(bool) override {}
  void populateAssignmentWithPosition(QPoint origin) override {
    view_->setGeometry(QRect(origin, preferredViewSize()));
    view_->show();
  }
  QSize preferredViewSize() const override { return {200, 120}; }
  CorvaneRectangularPopupView* view() override { return view_; }
  void deInit() override {}
  void removeOptionsControllerAdjustMatrix(bool, bool) override {}

 private:
  std::vector<OpenedPopup>& opened_;
  QPointer<CorvaneRectangularPopupView> view_;
};

}  // namespace prefpane::mousepages::testing
