#include "Mac/PreferencePane/Assignment/Editors/ScreenCaptureViewController.h"

#include "Mac/PreferencePane/Assignment/Editors/ChoiceEditorParts.h"

namespace prefpane {

ScreenCaptureViewController::ScreenCaptureViewController(std::int32_t taskId, std::int32_t,
                                                         const PaneResources& resources)
    : taskId_(taskId) {
  view_ = new QWidget;
  view_->setObjectName("ScreenCaptureAssignmentView");
  source_ = new QButtonGroup(view_);
  target_ = new QButtonGroup(view_);
  int y = choiceparts::addRadios(resources, view_, source_, {{0, "ScreenChoice"}, {1, "WindowChoice"}, {2, "RegionChoice"}}, 12, 12);
  y = choiceparts::addRadios(resources, view_, target_, {{0, "ClipboardChoice"}, {1, "FileChoice"}}, 12, y + 12);
  QObject::connect(source_, &QButtonGroup::idClicked, this, [this](int) { radioAction(); });
  QObject::connect(target_, &QButtonGroup::idClicked, this, [this](int) { radioAction(); });
  view_->resize(240, y + 12);
}

ScreenCaptureViewController::~ScreenCaptureViewController() { delete view_.data(); }

void ScreenCaptureViewController::populateContents() {
  if (!delegate_) return;
  bool seeded = false;
  const auto source = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId_, "source", seeded);
  const auto target = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId_, "target", seeded);
  choiceparts::selectRadioWithTag(source_, source ? source->readInteger().value_or(0) : 0);
  choiceparts::selectRadioWithTag(target_, target ? target->readInteger().value_or(0) : 0);
  if (seeded) delegate_->settingsUpdated();
}

void ScreenCaptureViewController::radioAction() {
  if (!delegate_) return;
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId_, "source", source_->checkedId());
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId_, "target", target_->checkedId());
  delegate_->settingsUpdated();
}

AssignmentOptionsEditorClass ScreenCaptureViewController::editorClassForTask(std::int32_t taskId) {
  AssignmentOptionsEditorClass editor;
  editor.create = [taskId](std::shared_ptr<PrefDeviceModel>,
                           std::int32_t controlId,
                           const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<ScreenCaptureViewController>(taskId, controlId, services.resources);
  };
  return editor;
}

}  // namespace prefpane
