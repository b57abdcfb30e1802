#pragma once
// An assignment popup as a page opens it for one control: made by a popup class, it gets
// the window that shows the page and the page as delegate, is laid out at a position in the
// page's first tab and closes through its view.

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Platform/plist/Value.h"

namespace prefpane {

struct PrefDeviceModel;

class AssignmentWindow;

class AssignmentPopupViewControllerProtocol {
 public:
  virtual ~AssignmentPopupViewControllerProtocol() = default;
  // The window that shows the page (null: none), handed before the popup is laid out; the
  // popup asks it only while it is up (AssignmentWindowHandle) and hands it on to its option
  // editors as their host. A popup that asks the window nothing ignores it.
  virtual void setWindow(AssignmentWindow* /*window*/) {}
  // Held weakly: the page owns the popup.
  virtual void setDelegate(AssignmentPopupDelegate* delegate) = 0;
  // Task entries (as the assignment lists give them) offered besides the control's list.
  virtual void setArrayAdditionalAssignments(plist::Array entries) = 0;
  virtual void setLocalizedEntries(std::map<std::string, std::string> entries) = 0;
  virtual void setApplyToAllButtonVisible(bool visible) = 0;
  // Fills the list and lays the popup out at that origin (top-left, in its superview).
  virtual void populateAssignmentWithPosition(QPoint origin) = 0;
  virtual QSize preferredViewSize() const = 0;
  // Moves the laid-out popup to another origin (top-left, in its superview), keeping what
  // it shows; a popup that lays itself out only once shown is laid out there again.
  virtual void moveToOrigin(QPoint origin) { populateAssignmentWithPosition(origin); }
  // The popup's view; its owner is the superview it is added to.
  virtual CorvaneRectangularPopupView* view() = 0;
  virtual void deInit() = 0;
  virtual void removeOptionsControllerAdjustMatrix(bool removeController, bool adjustMatrix) = 0;
};

// A popup class: makes a popup (nib, device model, control id, whether the task list
// opens at once, the task-name mappings).
using AssignmentPopupViewControllerClass = std::function<std::unique_ptr<AssignmentPopupViewControllerProtocol>(
    const std::string& nibName, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, bool forceListOpen,
    const TaskIdMappings& taskIdMappings)>;

}  // namespace prefpane
