#pragma once
// The Fn-gesture popup as a page opens its popups: the popup of the virtual gesture
// button in its Fn form, behind the interface of the assignment popup, its apply-to-all
// button going to the page. It lists no tasks, so task entries and names are not kept.
// Main thread.

#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Assignment/Gestures/FnGesturePopupViewController.h"

namespace prefpane::mousepages {

class FnGesturePopupAdapter final : public AssignmentPopupViewControllerProtocol {
 public:
  // The popup class made with the window's services.
  static AssignmentPopupViewControllerClass popupClass(const EditorServices& services);

  FnGesturePopupAdapter(const std::string& nibName, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                        bool forceListOpen, const TaskIdMappings& taskIdMappings,
                        const EditorServices& services);

  void setWindow(AssignmentWindow* window) override { popup_.setWindow(window); }
  void setDelegate(AssignmentPopupDelegate* delegate) override;
  void setArrayAdditionalAssignments(plist::Array) override {}
  void setLocalizedEntries(std::map<std::string, std::string>) override {}
  void setApplyToAllButtonVisible(bool visible) override { popup_.setApplyToAllButtonVisible(visible); }
  void populateAssignmentWithPosition(QPoint origin) override { popup_.populateAssignmentWithPosition(origin); }
  QSize preferredViewSize() const override { return popup_.preferredViewSize(); }
  CorvaneRectangularPopupView* view() override { return popup_.view(); }
  void deInit() override { popup_.deInit(); }
  void removeOptionsControllerAdjustMatrix(bool removeController, bool adjustMatrix) override {
    popup_.removeOptionsControllerAdjustMatrix(removeController, adjustMatrix);
  }

  FnGesturePopupViewController& popup() { return popup_; }

 private:
  FnGesturePopupViewController popup_;
  AssignmentPopupDelegate* delegate_ = nullptr;
};

// What a page asks of its open popup besides the popup interface: the settings the popup
// holds for its control, the modal mark while a notice is over it, and its apply-to-all
// badge. Popups of other classes have none of these (nullopt, nothing done).
std::optional<plist::Dictionary> currentPopupSettings(AssignmentPopupViewControllerProtocol* popup);
void setPopupModal(AssignmentPopupViewControllerProtocol* popup, bool modal);
void clearPopupApplyToAllBadge(AssignmentPopupViewControllerProtocol* popup);

}  // namespace prefpane::mousepages
