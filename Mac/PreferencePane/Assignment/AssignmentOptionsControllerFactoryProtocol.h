#pragma once
// An option editor as its host drives it: created for one task and control, given its host,
// asked for its size and view, filled once its view is in place, told whether its task is
// being replaced or stays when the host closes, and torn down last.

#include <QSize>
#include <QWidget>

#include <optional>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerDelegate.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class AssignmentOptionsControllerFactoryProtocol {
 public:
  virtual ~AssignmentOptionsControllerFactoryProtocol() = default;
  // Held weakly: the host owns the editor.
  virtual void setDelegate(AssignmentOptionsControllerDelegate* delegate) = 0;
  virtual AssignmentOptionsControllerDelegate* delegate() const = 0;
  virtual QSize requiredOptionsViewSize() = 0;
  // The editor's root view; its owner is the host's contents view once added.
  virtual QWidget* view() = 0;
  virtual void populateContents() = 0;
  virtual void unassignAction() = 0;
  // Whether the editor answers popupIsClosing.
  virtual bool respondsToPopupIsClosing() const { return false; }
  virtual void popupIsClosing() {}
  virtual void deInit() = 0;
  virtual std::optional<plist::Dictionary> additionalAssignmentSettings() { return std::nullopt; }
};

}  // namespace prefpane
