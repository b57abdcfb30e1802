#pragma once
// The option editor of task 604: the modifier keys held while the control is held, as
// four check boxes (control 224, shift 225, option 226, command 227), stored in that
// order as the task's "modifiers" at every change.

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"

namespace prefpane {

class ModifiersViewController final : public OptionEditorBase {
 public:
  static constexpr std::int32_t kTaskId = 604;
  static constexpr std::array<std::int32_t, 4> kUsages{224, 225, 226, 227};

  // The editor's texts come from `resources`, which outlive it.
  ModifiersViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                          const PaneResources& resources);
  ~ModifiersViewController() override;
  static AssignmentOptionsEditorClass editorClass();

  // Once it has its host, the editor asks the window for the host's notice.
  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override;
  void populateContents() override;

  void valueChanged();
  void setModal(bool modal);
  // The boxes, in usage order.
  QCheckBox* checkbox(std::size_t index) const { return boxes_[index]; }

 private:
  std::array<QPointer<QCheckBox>, 4> boxes_;
  bool noticeAsked_ = false;
};

}  // namespace prefpane
