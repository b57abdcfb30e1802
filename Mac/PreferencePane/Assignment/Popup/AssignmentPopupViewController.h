#pragma once
// The assignment popup of one control: the control's current task, its tasks as radio rows
// under category headers (collapsed: the default and recommended ones; expanded: all),
// and beside them the option editor of the chosen task. Choosing a row assigns the task at
// once: "currentAssignment" of the control in the page's settings, copied to the controls
// that mirror it, then the page's settingsUpdated; a task whose editor must first give it
// what it needs (a target to open) is assigned once the editor has, and until then the
// editor's reports store nothing, nor do those of an assigned task that lost it. Opening
// the popup writes nothing: a current task the list lacks heads it, selected, and no row is picked for the
// user. The task's parameters are made from the
// agent's defaults when an editor (or anyone) first reads or writes them. The popup hangs
// below the point the page gives, stays 11 points inside the page's right edge and moves
// to each new frame through the union of the old and the new one. The window the page hands
// it is asked, while it is up, whether the page edits the linked pair's Fn settings (for
// the remap's report) and for the notices, and is the window its editors get as their host.
// Main thread; deferred steps hold the popup weakly.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Mac/CorvUIControls/UIGeometry.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindowHandle.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupGeometry.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupView.h"
#include "Mac/PreferencePane/Controls/CorvaneCategorizedRadioTableView.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Platform/plist/Value.h"

namespace prefpane {
struct PrefDeviceModel;
}

namespace prefpane::assignment {

class AssignmentPopupViewController final : public QObject,
                                            public AssignmentPopupViewControllerProtocol,
                                            public AssignmentOptionsControllerDelegate {
 public:
  // A button or key by number, or a dial's event by name.
  using ControlId = std::variant<std::int32_t, std::string>;
  // Whether the current page lets a task's options be edited.
  using ConfigurableOptions = std::function<bool(std::int32_t taskId)>;
  // The agent's default parameters of a task (nullopt: none, or no agent).
  using DefaultData = std::function<std::optional<plist::Dictionary>(std::int32_t taskId)>;

  // `services` are what the popup asks the agent through and makes its editors with; they
  // outlive the popup.
  AssignmentPopupViewController(std::string nibName, std::shared_ptr<PrefDeviceModel> model, ControlId controlId,
                                bool forceListOpen, const TaskIdMappings& taskIdMappings,
                                const EditorServices& services);
  ~AssignmentPopupViewController() override;
  // The popup class the device pages open for a numbered control, with the window's services.
  static AssignmentPopupViewControllerClass popupClass(const EditorServices& services);

  // Set by the page.
  void setWindow(AssignmentWindow* window) override { window_ = AssignmentWindowHandle(window); }
  void setDelegate(AssignmentPopupDelegate* delegate) override { delegate_ = delegate; }
  void setArrayAdditionalAssignments(plist::Array entries) override { additional_ = std::move(entries); }
  void setLocalizedEntries(std::map<std::string, std::string> entries) override { localized_ = std::move(entries); }
  void setOnlyShowCurrentTask(bool only) { onlyShowCurrentTask_ = only; }
  void setBottomText(std::string text) { bottomText_ = std::move(text); }
  void setApplyToAllButtonVisible(bool visible) override;
  void setConfigurableOptions(ConfigurableOptions answer) { configurable_ = std::move(answer); }
  // The agent's defaults; by default asked of the link the popup was made with.
  void setDefaultData(DefaultData source) { defaultData_ = std::move(source); }

  AssignmentPopupView* view() override;
  void populateAssignmentWithPosition(QPoint topLeftInPage) override;
  void moveToOrigin(QPoint topLeftInPage) override;
  QSize preferredViewSize() const override;
  void removeOptionsControllerAdjustMatrix(bool unassign, bool adjust) override;
  void deInit() override;
  void setModal(bool modal) override;
  plist::Dictionary currentPopupSettings() const;
  void clearApplyToAllBadge() { applyToAllBadge_ = false; }
  bool applyToAllBadge() const { return applyToAllBadge_; }

  // The task list: default group, recommended group and, with `all`, the main and last
  // groups.
  plist::Array defaultsAndRecommendedAssignments(bool all) const;
  plist::Array defaultsAndRecommendedAssignmentsListName(bool all, const std::optional<std::string>& listName) const;
  std::string localizedStringForKey(const std::string& key) const;
  std::int64_t emojiTaskIDConvertor(std::int64_t taskId) const;

  // The host side of the option editors.
  plist::Dictionary& preferences() override;
  std::optional<plist::Value> readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
      std::int32_t taskId, const std::string& key, bool& settingsUpdated) override;
  void setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId, const std::string& key,
                                                                  plist::Value value) override;
  void settingsUpdated() override { settingsUpdatedWithContext(2); }
  void settingsUpdatedWithContext(std::int32_t context) override;
  void enableAssignmentRadios(bool enabled) override;
  std::optional<plist::Dictionary> notificationDialogSettingsForReason(std::uint32_t reason) override;
  AssignmentWindow* window() const override { return window_.get(); }

  // The user's part.
  void radioAction();
  void moreOrLessButtonWasPressed();

  // What the popup shows and holds.
  CorvaneCategorizedRadioTableView* assignmentTable() const { return table_; }
  QPushButton* moreLessButton() const { return moreLess_; }
  QPushButton* applyToAllButton() const { return applyToAllButton_; }
  QLabel* currentAssignmentText() const { return currentText_; }
  QLabel* bottomTextOutlet() const { return bottomNote_; }
  QWidget* contentsView() const { return contents_; }
  AssignmentOptionsControllerFactoryProtocol* currentOptionsController() const { return editor_.get(); }
  std::optional<std::int32_t> currentOptionsTaskId() const { return editorTask_; }
  const plist::Array& arraySortedAssignments() const { return sorted_; }
  const std::optional<plist::Dictionary>& defaultAssignmentData() const { return defaultAssignmentData_; }
  bool viewExpanded() const { return expanded_; }
  bool previousViewExpanded() const { return previousExpanded_; }
  bool animationInProgress() const { return animating_; }
  bool isNotificationShow() const { return notificationShow_; }
  const std::string& controlKey() const { return controlKey_; }
  const ControlId& controlId() const { return controlId_; }
  const std::string& nibName() const { return nibName_; }
  bool onlyShowCurrentTask() const { return onlyShowCurrentTask_; }
  const std::string& bottomText() const { return bottomText_; }
  bool forceListOpen() const { return forceListOpen_; }
  // The list's scroll bar and the apply-to-all button's trailing margin.
  bool listShowsScroller() const { return listScrolls_; }
  double applyToAllTrailing() const { return applyToAllTrailing_; }
  // The contents view's margins in the popup view (the animated move's constraints).
  const AssignmentPopupGeometry::Margins& contentsMargins() const { return margins_; }

 private:
  const plist::Dictionary* controlEntry() const;
  plist::Dictionary* mutableControlEntry();
  std::optional<std::int64_t> currentAssignment() const;
  bool rowStandsForTask(std::int64_t tag, std::int64_t task) const;
  std::int32_t controlNumber() const;
  void setViewExpanded(bool expanded);
  void showMoreLessTitle();
  void populateAssignmentRadioMatrix();
  void determineViewExpandedStateForCurrentTaskId(std::int64_t current);
  void updateMoreLessButtonEnabledState();
  bool isSelectedTaskDefaultOrRecommended() const;
  void updateViewToAccommodateInternalUIUserClicked(bool first, bool userClicked);
  void updateSelectedTaskUserClicked(bool first, bool userClicked);
  void replicateControlIDs();
  // Whether the control's data of the task holds what the task needs.
  bool taskDataIsComplete(std::int64_t task) const;
  // Writes the task as the control's, copies it to the mirrored controls and tells the page.
  void assignTask(std::int64_t task);
  void showEditorWhole();
  void createDefaultAssignmentDataForTask(std::int32_t taskId);
  bool taskNeedsEditor(std::int64_t taskId) const;
  const AssignmentOptionsEditorClass* selectedClass() const;
  void addOptionsControllerAnimated(std::int32_t taskId, bool animated);
  bool twoStepAnimationRequired() const;
  void setAnimationInProgress(bool running);
  double tableHeight() const;
  double calculateRequiredViewHeight() const;
  double calculateRequiredViewWidth();
  corv::ui::Rect requiredFrame();
  void adjustRadioMatrixWidth();
  void repositionFrameNoAnimation(const corv::ui::Rect& frame);
  void repositionFrameWithCompletionHandler(std::function<void()> handler);
  void repositionFrameWithAnimation(const corv::ui::Rect& target, std::function<void()> completion);
  corv::ui::Rect currentFrame() const;
  double superviewHeight() const;
  double superviewWidth() const;
  void layOutContents();
  void fadeIn(std::function<void(AssignmentPopupViewController&)> done);
  void later(std::function<void(AssignmentPopupViewController&)> step);
  void popupViewAction(AssignmentPopupView* view);

  std::string nibName_;
  std::shared_ptr<PrefDeviceModel> model_;
  ControlId controlId_;
  std::string controlKey_;
  bool forceListOpen_;
  TaskIdMappings mappings_;
  const EditorServices services_;
  AssignmentPopupDelegate* delegate_ = nullptr;
  AssignmentWindowHandle window_;
  plist::Array additional_;
  std::map<std::string, std::string> localized_;
  bool onlyShowCurrentTask_ = false;
  std::string bottomText_;
  bool applyToAllVisible_ = false;
  bool applyToAllBadge_ = false;
  ConfigurableOptions configurable_;
  DefaultData defaultData_;

  QPointer<AssignmentPopupView> view_;
  QPointer<QWidget> contents_;
  QPointer<QLabel> currentText_;
  QPointer<CorvaneCategorizedRadioTableView> table_;
  QPointer<QPushButton> moreLess_;
  QPointer<QPushButton> applyToAllButton_;
  QPointer<QLabel> bottomNote_;
  QPointer<QVariantAnimation> move_;
  QPointer<QVariantAnimation> fadeIn_;

  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> editor_;
  std::optional<std::int32_t> editorTask_;
  QSize editorSize_;
  plist::Array sorted_;
  std::optional<plist::Dictionary> defaultAssignmentData_;
  std::optional<std::int32_t> defaultAssignmentDataTask_;
  bool expanded_ = false;
  bool previousExpanded_ = false;
  bool previousExpandedSet_ = false;
  bool animating_ = false;
  bool fadeStarted_ = false;
  bool userPicked_ = false;  // a row was picked: what editors make from now on is written  // laid out and shown once: later frames move or animate
  bool notificationShow_ = false;
  bool allowPopulating_ = false;
  bool noneSelected_ = false;
  bool listScrolls_ = false;
  std::int64_t previousTaskId_ = 0;
  // The task chosen whose editor has not given it what it needs yet.
  std::optional<std::int64_t> pendingTask_;
  corv::ui::Point requested_;
  corv::ui::Size base_;
  corv::ui::Size required_;
  double listRight_ = 0;
  double listWidth_ = AssignmentPopupGeometry::kListWidthAlone;
  double applyToAllTrailing_ = AssignmentPopupGeometry::kApplyToAllTrailing;
  AssignmentPopupGeometry::Margins margins_;
};

}  // namespace prefpane::assignment
