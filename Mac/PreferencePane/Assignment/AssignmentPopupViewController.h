#pragma once
// The assignment popup in its least form: a list of three tasks for one control (a
// control id, or a named one such as a dial's action). Choosing one writes it as the
// control's current assignment into the page's settings and reports the edit; Escape or a
// click outside closes it through the page. It may show only the control's current task,
// and a text under the list. The full editor (task categories, options editors) takes its
// place.

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"

namespace prefpane {

class AssignmentPopupViewController final : public QObject,
                                            public AssignmentPopupViewControllerProtocol,
                                            public CorvaneRectangularPopupViewDelegate {
 public:
  // The tasks it offers, by name key.
  static constexpr const char* kOfferedTasks[] = {"MiddleButton", "MultiPlatformBack", "Forward"};

  AssignmentPopupViewController(std::string nibName, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                bool forceListOpen, TaskIdMappings taskIdMappings);
  // A control named in the settings by `controlName` in place of its id's key.
  AssignmentPopupViewController(std::string nibName, std::shared_ptr<PrefDeviceModel> model, std::string controlName,
                                bool forceListOpen, TaskIdMappings taskIdMappings);
  ~AssignmentPopupViewController() override;
  static AssignmentPopupViewControllerClass popupClass();

  void setDelegate(AssignmentPopupDelegate* delegate) override { delegate_ = delegate; }
  void setArrayAdditionalAssignments(std::vector<std::int64_t> tasks) override { additional_ = std::move(tasks); }
  void setLocalizedEntries(std::map<std::string, std::string> entries) override { localized_ = std::move(entries); }
  void setApplyToAllButtonVisible(bool visible) override { applyToAllVisible_ = visible; }
  void setOnlyShowCurrentTask(bool only) { onlyShowCurrentTask_ = only; }
  void setBottomText(std::string text) { bottomText_ = std::move(text); }
  void populateAssignmentWithPosition(QPoint origin) override;
  QSize preferredViewSize() const override;
  CorvaneRectangularPopupView* view() override;
  void deInit() override;
  void removeOptionsControllerAdjustMatrix(bool, bool) override {}

  void popupDidDismiss(CorvaneRectangularPopupView* popup) override;

  // The task buttons, in list order, and choosing one as a click does.
  std::vector<QPushButton*> taskButtons() const;
  void chooseTask(std::int64_t taskId);
  std::int32_t controlId() const { return controlId_; }
  // The control's key in "controlIDPreferences".
  const std::string& controlKey() const { return controlKey_; }
  bool onlyShowCurrentTask() const { return onlyShowCurrentTask_; }
  const std::string& bottomText() const { return bottomText_; }
  const std::string& nibName() const { return nibName_; }
  bool forceListOpen() const { return forceListOpen_; }

 private:
  std::string nibName_;
  std::shared_ptr<PrefDeviceModel> model_;
  // The tasks the list shows: the offered ones, or the control's current one alone.
  std::vector<std::int64_t> listedTasks() const;
  std::optional<std::int64_t> currentTask() const;
  void fillList();

  std::int32_t controlId_;
  std::string controlKey_;
  bool forceListOpen_;
  TaskIdMappings mappings_;
  AssignmentPopupDelegate* delegate_ = nullptr;
  std::vector<std::int64_t> additional_;
  std::map<std::string, std::string> localized_;
  bool applyToAllVisible_ = false;
  bool onlyShowCurrentTask_ = false;
  std::string bottomText_;
  QPointer<CorvaneRectangularPopupView> view_;
};

}  // namespace prefpane
