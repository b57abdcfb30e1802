#pragma once
// The editor of a gesture control's custom set (task 500): a button per direction (up,
// down, left, right and, but for the Fn gesture 20303, button) and the tasks a direction
// may take. The task picked for the selected direction is stored at once and the host is
// told; a task with an option editor shows it beside the list, and this editor stands in
// for the popup towards it, filing its data under the direction. OK closes the editor.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <map>
#include <memory>

#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Controls/CorvaneCategorizedRadioTableView.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

struct PrefDeviceModel;

class CustomGestureViewControllerDelegate {
 public:
  virtual ~CustomGestureViewControllerDelegate() = default;
  virtual void settingsUpdated() = 0;
  virtual void requestClose() = 0;
  virtual void setModal(bool modal) = 0;
  virtual plist::Dictionary& preferences() = 0;
  // The window that shows the gesture editor's host, while it is up (null: none).
  virtual AssignmentWindow* window() const { return nullptr; }
};

class CustomGestureViewController final : public QObject, public AssignmentOptionsControllerDelegate {
 public:
  static constexpr double kListWidthBesideEditor = 224;

  // The editors it opens are made with `services`, the window's.
  CustomGestureViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t originalControlId,
                              std::int32_t settingsControlId, const EditorServices& services);
  ~CustomGestureViewController() override;

  void setDelegate(CustomGestureViewControllerDelegate* delegate) { delegate_ = delegate; }
  // The application profile being edited (its plug-in's tasks are offered too).
  void setProfilePath(std::string path) { profilePath_ = std::move(path); }
  QWidget* view() const { return view_; }
  void populateContents();
  void deInit();
  void closeSheet();

  plist::Array sortedAssignments() const;
  void buttonActionWithTag(int tag);
  void radioAction();

  // The host side for the option editor beside the list.
  plist::Dictionary& preferences() override;
  std::optional<plist::Value> readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
      std::int32_t taskId, const std::string& key, bool& settingsUpdated) override;
  void setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId, const std::string& key,
                                                                  plist::Value value) override;
  void settingsUpdated() override;
  void setModal(bool modal) override;
  // The window of its own host, handed on to the editor beside the list.
  AssignmentWindow* window() const override { return delegate_ ? delegate_->window() : nullptr; }

  CorvaneCategorizedRadioTableView* assignmentTableOutlet() const { return table_; }
  // The direction buttons by tag (1 left, 2 right, 3 up, 4 down, 5 button).
  const std::map<int, QPointer<QPushButton>>& directionButtons() const { return buttons_; }
  QPushButton* okButtonOutlet() const { return ok_; }
  AssignmentOptionsControllerFactoryProtocol* currentOptionsController() const { return editor_.get(); }
  std::optional<std::int32_t> currentOptionsTaskId() const { return editorTask_; }
  int currentDirection() const { return current_; }
  static const char* directionKey(int tag);

 private:
  void setButtonText(int tag);
  void updateSelectedTaskWithDirectionTag(int tag);
  void addOptionsControllerWithDirectionTag(std::int32_t taskId, int tag);
  void removeOptionsController(bool undo);

  std::shared_ptr<PrefDeviceModel> model_;
  std::int32_t originalControlId_;
  std::int32_t settingsControlId_;
  const EditorServices services_;
  TaskIdMappings mappings_;
  std::string profilePath_;
  CustomGestureViewControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<CorvaneCategorizedRadioTableView> table_;
  QPointer<QPushButton> ok_;
  std::map<int, QPointer<QPushButton>> buttons_;
  std::map<std::int64_t, std::string> taskNames_;
  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> editor_;
  std::optional<std::int32_t> editorTask_;
  int current_ = 3;
  int previous_ = 3;
};

}  // namespace prefpane
