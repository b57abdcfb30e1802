#pragma once
// The screen capture editor (tasks 155 and 223): what is captured ("source": 0 the screen,
// 1 a window, 2 a region) and where it goes ("target": 0 the clipboard, 1 a file); every
// change writes both.

#include <QButtonGroup>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"

namespace prefpane {

class ScreenCaptureViewController : public QObject, public AssignmentOptionsControllerFactoryProtocol {
 public:
  ScreenCaptureViewController(std::int32_t taskId, std::int32_t controlId);
  ~ScreenCaptureViewController() override;

  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override { delegate_ = delegate; }
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override { return view_->size(); }
  QWidget* view() override { return view_; }
  void populateContents() override;
  void unassignAction() override {}
  void deInit() override {}

  void radioAction();
  QButtonGroup* radioMatrixOutlet() const { return source_; }
  QButtonGroup* radioMatrixDestinationOutlet() const { return target_; }
  static AssignmentOptionsEditorClass editorClassForTask(std::int32_t taskId);

 private:
  std::int32_t taskId_;
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<QButtonGroup> source_, target_;
};

}  // namespace prefpane
