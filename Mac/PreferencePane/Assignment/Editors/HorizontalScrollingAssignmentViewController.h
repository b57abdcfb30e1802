#pragma once
// The horizontal scrolling speed editor of the tilt wheel (task 703) and of the scroll
// left and right tasks (63, 64): one slider, stored as the task's own
// "horizontalScrollingSpeed" at every move.

#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"

namespace prefpane {

class HorizontalScrollingAssignmentViewController : public OptionEditorBase {
 public:
  static constexpr int kMinimumSpeed = 1;
  static constexpr int kMaximumSpeed = 20;

  // The editor's texts come from `resources`, which outlive it.
  HorizontalScrollingAssignmentViewController(std::int32_t taskId, std::int32_t controlId,
                                              const PaneResources& resources);
  ~HorizontalScrollingAssignmentViewController() override;

  void populateContents() override;

  void sliderMoved();
  QSlider* horizontalScrollingSpeedSliderOutlet() const { return slider_; }
  static AssignmentOptionsEditorClass editorClassForTask(std::int32_t taskId);

 private:
  std::int32_t taskId_;
  QPointer<QSlider> slider_;
};

}  // namespace prefpane
