#pragma once
// The click editors: which click the control makes (task 605, "click": 0 single, 1 double,
// 2 triple, 3 right) and the advanced click (task 606), the same with modifier keys held,
// stored as "modifiers" in the order Control, Shift, Option, Command.

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"

namespace prefpane {

class ClickViewController : public OptionEditorBase {
 public:
  // The texts' keys: the modifier boxes (Control, Shift, Option, Command) and the click kinds 0 to 3.
  static constexpr const char* kModifierKeys[] = {"Control", "Shift", "Option", "Command"};
  static constexpr const char* kClickKeys[] = {"ClickAction", "DoubleClick", "TripleClick", "RightClick"};

  // The editor's texts come from `resources`, which outlive it.
  ClickViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, const PaneResources& resources,
                      bool advanced = false);
  ~ClickViewController() override;

  void populateContents() override;

  void radioAction();
  void valueChanged();
  QButtonGroup* radioMatrixOutlet() const { return clicks_; }
  // The modifier boxes, in the order Control, Shift, Option, Command (advanced click).
  QCheckBox* checkbox(std::size_t index) const { return boxes_[index]; }

  // "ClickAction", "DoubleClick", "TripleClick" or "RightClick", localized; "None" else.
  static std::string clickName(const plist::Value* data, const PaneResources& resources);
  static AssignmentOptionsEditorClass editorClass();
  static AssignmentOptionsEditorClass advancedEditorClass();

 private:
  std::int32_t taskId() const { return advanced_ ? 606 : 605; }

  bool advanced_;
  QPointer<QButtonGroup> clicks_;
  std::array<QPointer<QCheckBox>, 4> boxes_;
};

}  // namespace prefpane
