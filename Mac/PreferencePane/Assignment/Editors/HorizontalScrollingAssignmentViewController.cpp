/*
 * Loads the stored speed into a slider when the host fills the editor, and sends later changes
 * back through the delegate. Reading and writing use the same key under the task number given at
 * creation, so one class serves several tasks. Without a delegate nothing is read or stored.
 */
#include "Mac/PreferencePane/Assignment/Editors/HorizontalScrollingAssignmentViewController.h"

#include <QLabel>

#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

HorizontalScrollingAssignmentViewController::HorizontalScrollingAssignmentViewController(std::int32_t taskId,
                                                                                       std::int32_t,
                                                                                       const PaneResources& resources)
    : taskId_(taskId) {
  view_ = new QWidget;
  view_->setObjectName("HorizontalScrollingSpeedAssignmentView");
  auto* title = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey("Horizontal scrolling speed")), view_);
  title->setGeometry(12, 12, 220, 20);
  slider_ = new QSlider(Qt::Horizontal, view_);
  slider_->setObjectName("horizontalScrollingSpeedSliderOutlet");
  slider_->setRange(kMinimumSpeed, kMaximumSpeed);
  slider_->setGeometry(12, 40, 216, 24);
  // Connected after setRange, which lifts the slider's initial 0 to 1 and would otherwise already
  // call sliderMoved.
  QObject::connect(slider_, &QSlider::valueChanged, this, [this] { sliderMoved(); });
  view_->resize(240, 76);
}

HorizontalScrollingAssignmentViewController::~HorizontalScrollingAssignmentViewController() { delete view_.data(); }

void HorizontalScrollingAssignmentViewController::populateContents() {
  if (!delegate_) return;
  bool seeded = false;
  const auto speed =
      delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId_, "horizontalScrollingSpeed", seeded);
  // Signals stay blocked while the stored value is shown, otherwise valueChanged would run
  // sliderMoved and write the value back as if the user had moved the slider. A speed that is
  // missing or yields no integer becomes 0, which the range lifts to 1.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(static_cast<int>(speed ? speed->readInteger().value_or(0) : 0));
  // The read itself can raise this flag, so merely opening the editor may need an update.
  if (seeded) delegate_->settingsUpdated();
}

void HorizontalScrollingAssignmentViewController::sliderMoved() {
  if (!delegate_) return;
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId_, "horizontalScrollingSpeed",
                                                                        slider_->value());
  delegate_->settingsUpdated();
}

AssignmentOptionsEditorClass HorizontalScrollingAssignmentViewController::editorClassForTask(std::int32_t taskId) {
  AssignmentOptionsEditorClass editor;
  editor.create = [taskId](std::shared_ptr<PrefDeviceModel>,
                           std::int32_t controlId,
                           const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<HorizontalScrollingAssignmentViewController>(taskId, controlId, services.resources);
  };
  return editor;
}

}  // namespace prefpane
