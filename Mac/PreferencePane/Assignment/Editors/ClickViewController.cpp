/*
 * Edits a click kind with radios and, in the advanced form, the held modifiers with check boxes.
 * populateContents fills the controls from the data the delegate reads; a user's click runs
 * radioAction or valueChanged, which write one key back and then announce the change. Without a
 * delegate these three do nothing. Both editor classes create the same controller with a different
 * flag, and their description texts are made from the assignment data alone, without an editor.
 */
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"

#include <QLabel>

#include <algorithm>

#include "Mac/CorvUIControls/HIDUtils.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/Editors/ChoiceEditorParts.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

namespace {
// Keyboard usages of the left Control, Shift, Option and Command keys. The order must match
// kModifierKeys and boxes_, because one index is used for all three.
constexpr std::array<std::int32_t, 4> kModifierUsages{224, 225, 226, 227};
}  // namespace

ClickViewController::ClickViewController(std::shared_ptr<PrefDeviceModel>, std::int32_t, const PaneResources& resources,
                                         bool advanced)
    : advanced_(advanced) {
  view_ = new QWidget;
  view_->setObjectName(advanced ? "AdvancedClickAssignmentView" : "ClickAssignmentView");
  auto* title = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey("Click type")), view_);
  title->setGeometry(12, 12, 220, 20);
  clicks_ = new QButtonGroup(view_);
  // The ids 0 to 3 given here are the very numbers stored under "click" and the indexes into
  // kClickKeys, so the three must stay in step.
  int y = choiceparts::addRadios(resources, view_, clicks_, {{0, kClickKeys[0]}, {1, kClickKeys[1]}, {2, kClickKeys[2]}, {3, kClickKeys[3]}},
                                 12, 40);
  QObject::connect(clicks_, &QButtonGroup::idClicked, this, [this](int) { radioAction(); });
  if (advanced) {
    auto* modifiers = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey("Modifiers")), view_);
    modifiers->setGeometry(12, y + 8, 220, 20);
    // With the radios ending at 136, the label sits at 144 and the boxes start at 168; four boxes
    // end at 264, which makes the view 276 high, against 148 without them.
    y += 32;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      boxes_[i] = new QCheckBox(QString::fromStdString(resources.XlocalizedStringForKey(kModifierKeys[i])), view_);
      boxes_[i]->setGeometry(12, y, 200, 22);
      QObject::connect(boxes_[i], &QCheckBox::clicked, this, [this] { valueChanged(); });
      y += 24;
    }
  }
  view_->resize(240, y + 12);
}

// The pointer is null if a parent widget has already destroyed the view, and deleting null does
// nothing.
ClickViewController::~ClickViewController() { delete view_.data(); }

void ClickViewController::populateContents() {
  if (!delegate_) return;
  bool seeded = false;
  const auto click = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId(), "click", seeded);
  // A missing or non-integer value selects tag 0, the single click.
  choiceparts::selectRadioWithTag(clicks_, click ? click->readInteger().value_or(0) : 0);
  if (advanced_) {
    const auto stored =
        delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId(), "modifiers", seeded);
    const std::vector<std::int32_t> usages = keystrokeparts::usagesOf(stored ? &*stored : nullptr);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      boxes_[i]->setChecked(std::find(usages.begin(), usages.end(), kModifierUsages[i]) != usages.end());
  }
  // One flag serves both reads, so at most one update is sent, after the controls are filled.
  if (seeded) delegate_->settingsUpdated();
}

void ClickViewController::radioAction() {
  if (!delegate_) return;
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId(), "click", clicks_->checkedId());
  delegate_->settingsUpdated();
}

void ClickViewController::valueChanged() {
  if (!delegate_) return;
  std::vector<std::int32_t> usages;
  // Rebuilds the whole list from the boxes, in their fixed order whatever the order of the clicks:
  // Option ticked first and Control second still gives 224, 226.
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->isChecked()) usages.push_back(kModifierUsages[i]);
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId(), "modifiers",
                                                                        keystrokeparts::arrayOfUsages(usages));
  delegate_->settingsUpdated();
}

std::string ClickViewController::clickName(const plist::Value* data, const PaneResources& resources) {
  const plist::Value* click = data ? data->get("click") : nullptr;
  const std::optional<std::int64_t> kind = click ? click->readInteger() : std::nullopt;
  // The range check comes before the lookup because the number indexes kClickKeys, which has
  // entries 0 to 3 only.
  if (!kind || *kind < 0 || *kind > 3) return resources.XlocalizedStringForKey("None");
  return resources.XlocalizedStringForKey(kClickKeys[*kind]);
}

AssignmentOptionsEditorClass ClickViewController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.standardDescriptionTextForAssignmentData = [](const plist::Value* data, const PaneResources& resources) {
    return std::optional<std::string>(clickName(data, resources));
  };
  editor.create = [](std::shared_ptr<PrefDeviceModel> model,
                     std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<ClickViewController>(std::move(model), controlId, services.resources);
  };
  return editor;
}

AssignmentOptionsEditorClass ClickViewController::advancedEditorClass() {
  AssignmentOptionsEditorClass editor;
  editor.customDescriptionTextForAssignmentData = [](const plist::Value* data, const corv::ui::UIStrings& texts,
                                                    const PaneResources& resources) -> std::optional<std::string> {
    const std::vector<std::int32_t> usages = keystrokeparts::usagesOf(data ? data->get("modifiers") : nullptr);
    // Without modifiers the text is the click name alone. With usage 225 and click 1 it is the
    // modifier text, " + " and the localized "DoubleClick".
    if (usages.empty()) return clickName(data, resources);
    return HIDUtils::getDisplayedKeyCombinationWithModifiers(texts, usages).toStdString() + " + " +
           clickName(data, resources);
  };
  editor.create = [](std::shared_ptr<PrefDeviceModel> model,
                     std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    // The last argument turns on the modifier boxes and makes the controller read and write task
    // 606 instead of 605.
    return std::make_unique<ClickViewController>(std::move(model), controlId, services.resources, true);
  };
  return editor;
}

}  // namespace prefpane
