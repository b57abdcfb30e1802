/*
 * Lets a page open and drive the Fn-gesture popup through the assignment popup interface. The
 * functions at the end reach operations outside that interface by testing the popup's concrete
 * class.
 */
#include "Mac/PreferencePane/MousePages/FnGesturePopupAdapter.h"

#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"

namespace prefpane::mousepages {

AssignmentPopupViewControllerClass FnGesturePopupAdapter::popupClass(const EditorServices& services) {
  // The lambda keeps its own copy of the services object, because it can be called after
  // popupClass has returned.
  return [services](const std::string& nib, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                 bool forceListOpen,
                 const TaskIdMappings& mappings) -> std::unique_ptr<AssignmentPopupViewControllerProtocol> {
    return std::make_unique<FnGesturePopupAdapter>(nib, std::move(model), controlId, forceListOpen, mappings, services);
  };
}

FnGesturePopupAdapter::FnGesturePopupAdapter(const std::string& nibName, std::shared_ptr<PrefDeviceModel> model,
                                             std::int32_t controlId, bool forceListOpen,
                                             const TaskIdMappings& taskIdMappings, const EditorServices& services)
    : popup_(nibName, std::move(model), controlId, forceListOpen, taskIdMappings, services) {
  // The action captures this, so the adapter must stay at one address while popup_ can call it.
  // delegate_ is read at click time: a delegate set after construction is the one called, and with
  // none the click does nothing.
  popup_.setApplyToAllAction([this] {
    if (delegate_) delegate_->applyToAllClicked();
  });
}

void FnGesturePopupAdapter::setDelegate(AssignmentPopupDelegate* delegate) {
  delegate_ = delegate;
  // Both pointers change together, or apply-to-all clicks would still reach the previous delegate.
  popup_.setDelegate(delegate);
}

std::optional<plist::Dictionary> currentPopupSettings(AssignmentPopupViewControllerProtocol* popup) {
  // A null popup fails both casts, so with no popup open the result is nullopt.
  if (auto* assignment = dynamic_cast<assignment::AssignmentPopupViewController*>(popup))
    return assignment->currentPopupSettings();
  if (auto* fn = dynamic_cast<FnGesturePopupAdapter*>(popup)) return fn->popup().currentPopupSettings();
  return std::nullopt;
}

void setPopupModal(AssignmentPopupViewControllerProtocol* popup, bool modal) {
  // Null or another popup class falls through both branches and nothing happens.
  if (auto* assignment = dynamic_cast<assignment::AssignmentPopupViewController*>(popup)) assignment->setModal(modal);
  else if (auto* fn = dynamic_cast<FnGesturePopupAdapter*>(popup)) fn->popup().setModal(modal);
}

void clearPopupApplyToAllBadge(AssignmentPopupViewControllerProtocol* popup) {
  if (auto* assignment = dynamic_cast<assignment::AssignmentPopupViewController*>(popup))
    assignment->clearApplyToAllBadge();
  else if (auto* fn = dynamic_cast<FnGesturePopupAdapter*>(popup)) fn->popup().clearApplyToAllBadge();
}

}  // namespace prefpane::mousepages
