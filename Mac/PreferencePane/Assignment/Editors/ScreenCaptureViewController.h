#pragma once
// The screen capture editor (tasks 155 and 223): what is captured ("source": 0 the screen,
// 1 a window, 2 a region) and where it goes ("target": 0 the clipboard, 1 a file); every
// change writes both.

#include <QButtonGroup>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"

namespace prefpane {

class ScreenCaptureViewController : public OptionEditorBase {
 public:
  // The editor's texts come from `resources`, which outlive it.
  ScreenCaptureViewController(std::int32_t taskId, std::int32_t controlId, const PaneResources& resources);
  ~ScreenCaptureViewController() override;

  void populateContents() override;

  void radioAction();
  QButtonGroup* radioMatrixOutlet() const { return source_; }
  QButtonGroup* radioMatrixDestinationOutlet() const { return target_; }
  static AssignmentOptionsEditorClass editorClassForTask(std::int32_t taskId);

 private:
  std::int32_t taskId_;
  QPointer<QButtonGroup> source_, target_;
};

}  // namespace prefpane
