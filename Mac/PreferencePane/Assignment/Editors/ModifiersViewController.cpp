#include "Mac/PreferencePane/Assignment/Editors/ModifiersViewController.h"

#include <algorithm>

#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "ModifiersViewController";
constexpr const auto& kNames = ClickViewController::kModifierKeys;
constexpr int kRow = 26;
}  // namespace

ModifiersViewController::ModifiersViewController(std::shared_ptr<PrefDeviceModel>, std::int32_t controlId,
                                                 const PaneResources& resources) {
  paneLog(kTag, 3, "[ModifiersViewController initWithNibName] - control ID: %d", controlId);
  view_ = new QWidget;
  view_->setObjectName("ModifiersAssignmentView");
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i] = new QCheckBox(QString::fromStdString(resources.XlocalizedStringForKey(kNames[i])), view_);
    boxes_[i]->setGeometry(12, 12 + static_cast<int>(i) * kRow, 200, kRow - 4);
    QObject::connect(boxes_[i], &QCheckBox::clicked, this, [this] { valueChanged(); });
  }
  view_->resize(240, 24 + static_cast<int>(boxes_.size()) * kRow);
}

ModifiersViewController::~ModifiersViewController() { delete view_.data(); }

void ModifiersViewController::setDelegate(AssignmentOptionsControllerDelegate* delegate) {
  OptionEditorBase::setDelegate(delegate);
  if (!delegate_ || noticeAsked_) return;
  noticeAsked_ = true;
  assignment::showModalNotificationForHost(this, delegate_, kTag);
}

void ModifiersViewController::populateContents() {
  if (!delegate_) return;
  paneLog(kTag, 3, "[ModifiersViewController popuplateContents]");
  bool seeded = false;
  const auto stored = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kTaskId, "modifiers",
                                                                                                   seeded);
  const std::vector<std::int32_t> usages = keystrokeparts::usagesOf(stored ? &*stored : nullptr);
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->setChecked(std::find(usages.begin(), usages.end(), kUsages[i]) != usages.end());
  if (seeded) delegate_->settingsUpdated();
}

void ModifiersViewController::valueChanged() {
  if (!delegate_) return;
  std::vector<std::int32_t> usages;
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->isChecked()) usages.push_back(kUsages[i]);
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kTaskId, "modifiers",
                                                                        keystrokeparts::arrayOfUsages(usages));
  delegate_->settingsUpdated();
}

void ModifiersViewController::setModal(bool modal) {
  if (delegate_) delegate_->setModal(modal);
}

AssignmentOptionsEditorClass ModifiersViewController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.create = [](std::shared_ptr<PrefDeviceModel> model,
                     std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<ModifiersViewController>(std::move(model), controlId, services.resources);
  };
  return editor;
}

}  // namespace prefpane
