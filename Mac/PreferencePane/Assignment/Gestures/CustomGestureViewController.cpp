/*
 * Builds the page for a gesture control's custom set and keeps it in step with the host's
 * preferences, where the picked tasks and their data live. The delegate must be set before
 * populateContents, since the task list and the button texts come from its preferences. A radio
 * pick is written there first; buttonActionWithTag then reads it back, selects the row and opens,
 * swaps or closes the option editor. That editor has this object as its delegate, so its data is
 * filed under the direction in current_. Comparing previous_ with current_ tells a new task on one
 * direction from a move to another.
 */
#include "Mac/PreferencePane/Assignment/Gestures/CustomGestureViewController.h"

#include <algorithm>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PreferencePane/Assignment/Gestures/GestureSettings.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentListReader.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentMergeUtility.h"
#include "Mac/PreferencePane/Assignment/Lists/OfferedAssignments.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "CustomGestureViewController";
constexpr int kListLeft = 16;
constexpr int kListTop = 56;
constexpr int kListHeight = 300;
constexpr int kButtonWidth = 80;
// The same size as the host editor's kWidth and kHeight, so the page covers it fully when slid
// over it.
constexpr int kWidth = 754;
constexpr int kHeight = 437;

// Ties a button's tag to the key its direction has in the preferences and to its picture; the
// checked state uses the same picture name plus "_Selected".
struct DirectionButton {
  int tag;
  const char* key;
  const char* picture;
};
// Array order is the order on screen from left to right. buttons_ is a map sorted by tag, so loops
// over it visit left (1) first, not up (3).
constexpr DirectionButton kButtons[] = {{3, "up", "UpArrow"},
                                        {4, "down", "DownArrow"},
                                        {1, "left", "LeftArrow"},
                                        {2, "right", "RightArrow"},
                                        {5, "button", "ButtonCircle"}};

// A missing value and one that is not a string both read as empty, so an entry without a category
// compares like one whose category is "".
std::string stringOf(const plist::Value& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  return value && value->asString() ? *value->asString() : std::string();
}
bool flagOf(const plist::Value& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  return value && value->readBool().value_or(false);
}
}  // namespace

// An unknown tag gives an empty string rather than null, so the result can go straight into a
// std::string or a %s.
const char* CustomGestureViewController::directionKey(int tag) {
  for (const DirectionButton& b : kButtons)
    if (b.tag == tag) return b.key;
  return "";
}

// The two control IDs serve different lookups: originalControlId_ finds the plug-in tasks,
// settingsControlId_ the entries in the preferences. A null model is accepted and gets the
// mappings of device type 3.
CustomGestureViewController::CustomGestureViewController(std::shared_ptr<PrefDeviceModel> model,
                                                         std::int32_t originalControlId,
                                                         std::int32_t settingsControlId,
                                                         const EditorServices& services)
    : model_(std::move(model)),
      originalControlId_(originalControlId),
      settingsControlId_(settingsControlId),
      services_(services),
      mappings_(TaskIdMappings::defaultsForDeviceType(model_ ? model_->deviceType : 3)) {
  view_ = new QWidget;
  view_->setObjectName("CustomGesture");
  view_->resize(kWidth, kHeight);
  keystrokeparts::paintBackground(view_, CorvaneAdditions::ostrelBlack());
  table_ = new CorvaneCategorizedRadioTableView(view_);
  table_->setObjectName("assignmentTableOutlet");
  table_->setGeometry(kListLeft, kListTop, 203, kListHeight);
  ok_ = new QPushButton(QString::fromStdString(services_.resources.XlocalizedStringForKey("OK")), view_);
  ok_->setObjectName("okButtonOutlet");
  // Starts at (658, 397) and ends at (738, 425), which leaves 16 pixels to the right and 12 below.
  ok_->setGeometry(kWidth - 96, kHeight - 40, 80, 28);
  QObject::connect(ok_, &QPushButton::clicked, this, [this] { closeSheet(); });
}

CustomGestureViewController::~CustomGestureViewController() {
  // The editor goes first so that its view is out of view_ before view_ deletes its children. If a
  // Qt parent has already deleted view_, the QPointer is null and the delete does nothing.
  if (editor_) removeOptionsController(false);
  delete view_.data();
}

plist::Dictionary& CustomGestureViewController::preferences() {
  static plist::Dictionary none;
  if (!delegate_) return none = plist::Dictionary();
  return delegate_->preferences();
}

void CustomGestureViewController::populateContents() {
  table_->setRadioCellTextOffsetY(4);
  table_->categoryHeadersUpperCase = true;
  int x = kListLeft;
  for (const DirectionButton& b : kButtons) {
    // The Fn gesture has no button direction. Tag 5 then gets no entry in buttons_, and the later
    // loops over the map need no check of their own.
    if (b.tag == 5 && settingsControlId_ == gestures::kFnGestureControl) continue;
    auto* button = new QPushButton(QString::fromStdString(services_.resources.XlocalizedStringForKey("Unassigned")), view_);
    button->setObjectName(b.key);
    button->setProperty("imageName", b.picture);
    button->setProperty("selectedImageName", QString(b.picture) + "_Selected");
    button->setCheckable(true);
    QIcon icon(assignmentPicture(services_.resources, b.picture, false));
    icon.addPixmap(assignmentPicture(services_.resources, std::string(b.picture) + "_Selected", false), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    // Each step is 80 + 8 = 88, so the buttons start at x = 16, 104, 192, 280 and 368.
    button->setGeometry(x, 16, kButtonWidth, 28);
    button->show();
    x += kButtonWidth + 8;
    buttons_[b.tag] = button;
  }
  std::string running;
  for (const plist::Value& entry : sortedAssignments()) {
    const std::string category = stringOf(entry, "category");
    // A header is added when the category differs from the running one, so equal categories must
    // stand together: a, a, b gives two headers, but a, b, a gives three. An entry without the key
    // falls under the last header added.
    if (entry.get("category") && category != running) {
      table_->addCategoryHeaderWithString(QString::fromStdString(services_.resources.XlocalizedStringForKey(category)));
      running = category;
    }
    const std::string name = stringOf(entry, "localizedTaskName");
    const std::int64_t task = entry.get("taskId") ? entry.get("taskId")->readInteger().value_or(0) : 0;
    paneLog(kTag, 3, "-- adding item with name: %s", name.c_str());
    // A tag stands for one radio, so the first entry with a task ID gets the row and later ones
    // add none.
    if (table_->hasRadioWithTag(static_cast<std::uint32_t>(task)))
      paneLog(kTag, 1, "-- duplicate task ID: %d", static_cast<int>(task));
    else
      table_->addRadioButtonWithStringWithTag(QString::fromStdString(name), static_cast<std::uint32_t>(task));
    taskNames_[task] = name;
  }
  // Has to follow the loop above, because setButtonText takes its texts from taskNames_.
  for (const auto& [tag, button] : buttons_) setButtonText(tag);
  table_->setAction([this](CorvaneCategorizedRadioTableView*) { radioAction(); });
  for (const auto& [tag, button] : buttons_)
    QObject::connect(button, &QPushButton::clicked, this, [this, t = tag] { buttonActionWithTag(t); });
  // Starts on up, which matches the initial current_. If up already holds a task with an option
  // editor, that editor opens here at once.
  buttonActionWithTag(3);
  table_->reloadData();
}

// An assignment list named by a string wins over the set's own dictionary of offered tasks. With
// neither, or without a delegate, the base list is empty and just plug-in tasks can appear.
plist::Array CustomGestureViewController::sortedAssignments() const {
  const plist::Dictionary* custom = delegate_ ? gestures::customSet(delegate_->preferences(), settingsControlId_) : nullptr;
  plist::Array entries;
  std::set<std::int64_t> removed;
  const plist::Value* list = custom ? custom->get(kDaemonKeyAssignmentList) : nullptr;
  if (list && list->asString()) {
    AssignmentListReader reader(services_.resources);
    entries = reader.listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
        *list->asString(), std::nullopt, mappings_, [this](const std::string& key) { return services_.resources.XlocalizedStringForKey(key); });
    removed = reader.removedTasks();
  } else if (const plist::Dictionary* offered = custom ? custom->getDict(kAssignmentKeyAssignments) : nullptr) {
    entries = entriesOfOfferedAssignments(*offered, mappings_,
                                          [this](const std::string& key) { return services_.resources.XlocalizedStringForKey(key); });
  }
  // Decided before the plug-in tasks are merged, so a category that comes with a plug-in task does
  // not switch a plain list to the categorised treatment.
  const bool uncategorised = std::none_of(entries.begin(), entries.end(),
                                          [](const plist::Value& e) { return !stringOf(e, "category").empty(); });
  AgentPluginFiles files(services_.link);
  if (const auto plugins = PluginAssignmentsReader(model_ ? model_->modelId : 0, static_cast<std::uint32_t>(originalControlId_),
                                                   profilePath_, files, services_.pluginTexts, services_.resources)
                               .arrayAssignments())
    AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(*plugins, entries,
                                                                                         {"recommended"});
  if (uncategorised) {
    // Default entries come first, those marked last go to the end, and default wins if both flags
    // are set. Names Zoom (default), Copy and None (last) rank 0, 1 and 2 and stay in that order
    // although Copy sorts before Zoom.
    auto rank = [](const plist::Value& e) { return flagOf(e, "default") ? 0 : flagOf(e, "last") ? 2 : 1; };
    std::stable_sort(entries.begin(), entries.end(), [&](const plist::Value& a, const plist::Value& b) {
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return stringOf(a, "localizedTaskName") < stringOf(b, "localizedTaskName");
    });
    return entries;
  }
  std::erase_if(entries, [&](const plist::Value& e) {
    // An entry without a readable task ID counts as -1, so it is not mistaken for task 0.
    const std::int64_t task = e.get("taskId") ? e.get("taskId")->readInteger().value_or(-1) : -1;
    if (!removed.count(task)) return false;
    paneLog(kTag, 3, "-- removing task: %lld", static_cast<long long>(task));
    return true;
  });
  return entries;
}

// If the stored task has no name in the list, the text stays as it was, which right after creation
// is the Unassigned label.
void CustomGestureViewController::setButtonText(int tag) {
  const std::int64_t task = delegate_ ? gestures::directionTask(delegate_->preferences(), settingsControlId_, directionKey(tag)) : 0;
  const auto name = taskNames_.find(task);
  const auto button = buttons_.find(tag);
  if (button != buttons_.end() && button->second && name != taskNames_.end())
    button->second->setText(QString::fromStdString(name->second));
}

void CustomGestureViewController::buttonActionWithTag(int tag) {
  // Calling this again with the current tag makes previous_ equal current_. The methods below read
  // that as "same direction, perhaps a new task"; different values mean the user moved to another
  // direction.
  previous_ = current_;
  current_ = tag;
  paneLog(kTag, 3, "-- setting current direction tag to: %d", tag);
  paneLog(kTag, 3, "Selected button: %s", directionKey(tag));
  for (const auto& [t, button] : buttons_)
    if (button) button->setChecked(t == tag);
  const std::int64_t task = delegate_ ? gestures::directionTask(delegate_->preferences(), settingsControlId_, directionKey(tag)) : 0;
  const auto name = taskNames_.find(task);
  paneLog(kTag, 3, "-- localized task name: %s", name != taskNames_.end() ? name->second.c_str() : "");
  // Must come before the update call, which takes the task from the table's selection and not from
  // the preferences.
  table_->setSelectedTag(static_cast<std::int32_t>(task));
  updateSelectedTaskWithDirectionTag(tag);
  QPointer<CustomGestureViewController> self(this);
  // Scrolling is put off so that populateContents can reach reloadData first. The controller may
  // be gone by then, hence the QPointer, and the tag is read anew because the selection may have
  // changed.
  corv::ui::performLater(this, [self] {
    if (self && self->table_->selectedTag() >= 0)
      self->table_->scrollToTag(static_cast<std::uint32_t>(self->table_->selectedTag()));
  });
}

void CustomGestureViewController::updateSelectedTaskWithDirectionTag(int tag) {
  if (table_->selectedTag() < 0 || !table_->hasRadioWithTag(static_cast<std::uint32_t>(table_->selectedTag()))) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  const std::int32_t task = table_->selectedTag();
  if (!services_.optionEditors.findClassFromTid(task)) {
    // The new task has no editor, so an open one is closed. On the same direction it is also
    // undone, as its task was replaced; after a move from up (3) to down (4), up keeps its task
    // and data.
    removeOptionsController(previous_ == tag);
    return;
  }
  addOptionsControllerWithDirectionTag(task, tag);
}

void CustomGestureViewController::addOptionsControllerWithDirectionTag(std::int32_t taskId, int tag) {
  paneLog(kTag, 3, "[CustomGestureViewController addOptionsController taskID = %d]", taskId);
  if (editor_) {
    // Makes repeated calls harmless: radioAction gets here twice for one pick, and the second call
    // must not rebuild the editor.
    if (editorTask_ == taskId && previous_ == tag) {
      paneLog(kTag, 3, "-- controller is already open. Ignoring.");
      return;
    }
    paneLog(kTag, 3, "-- there is already another options controller open. Closing it.");
    // Going from task A to B on up undoes A. Going from up to down closes the editor without
    // undoing, even if both hold A, and a new one is made so that it loads down's data.
    removeOptionsController(editorTask_ != taskId && previous_ == tag);
  }
  paneLog(kTag, 3, "-- there is an options controller for task ID: %d", taskId);
  editor_ = services_.optionEditors.createControllerFromTidDeviceModelControlID(
      taskId, model_, settingsControlId_, services_);
  // editorTask_ is set just after this check, so it has a value exactly while editor_ exists.
  if (!editor_) return;
  editorTask_ = taskId;
  // The delegate comes before populateContents, so that the editor can already read its stored
  // values through this object.
  editor_->setDelegate(this);
  const QSize size = editor_->requiredOptionsViewSize();
  paneLog(kTag, 3, "-- required options size: (%f, %f)", static_cast<double>(size.width()),
          static_cast<double>(size.height()));
  QWidget* editorView = editor_->view();
  editorView->setParent(view_);
  // The editor starts at x = 16 + 224 = 240, level with the list's top, and takes the size it
  // asked for.
  editorView->setGeometry(table_->x() + static_cast<int>(kListWidthBesideEditor), table_->y(), size.width(), size.height());
  editorView->show();
  editor_->populateContents();
  table_->setMaximumWidth(kListWidthBesideEditor);
}

// With undo, the editor takes back what its task set up. Its reads and writes through this object
// go to the direction in current_, so undo fits only while that is still the direction the editor
// was opened for.
void CustomGestureViewController::removeOptionsController(bool undo) {
  paneLog(kTag, 3, "[CustomGestureViewController removeOptionsController]");
  if (editor_) {
    paneLog(kTag, 3, "-- current controller: editor of task %d", editorTask_.value_or(0));
    // Has to run before deInit, while the editor is still fully set up.
    if (undo) editor_->unassignAction();
    paneLog(kTag, 3, "-- uninitializing current controller...");
    editor_->deInit();
    paneLog(kTag, 3, "-- removing it from the superview...");
    // Hides the view and takes it out of view_'s children before the editor that supplied it is
    // destroyed.
    if (QWidget* v = editor_->view()) v->setParent(nullptr);
    editor_.reset();
    editorTask_.reset();
    paneLog(kTag, 3, "-- ...done");
  }
  if (table_) table_->setMaximumWidth(0);
}

void CustomGestureViewController::radioAction() {
  paneLog(kTag, 3, "-- radio button selected for: %s", directionKey(current_));
  if (table_->selectedTag() < 0) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  if (!delegate_) return;
  plist::Dictionary* entry = gestures::direction(delegate_->preferences(), settingsControlId_, directionKey(current_));
  // Stored before buttonActionWithTag, which selects whatever the preferences hold and would
  // otherwise jump back to the old task.
  if (entry) entry->set(kAssignmentKeyCurrentAssignment, static_cast<std::int64_t>(table_->selectedTag()));
  buttonActionWithTag(current_);
  updateSelectedTaskWithDirectionTag(current_);
  setButtonText(current_);
  // Comes last, so the host is told after the old editor's undo and the new editor's set-up.
  delegate_->settingsUpdated();
}

std::optional<plist::Value> CustomGestureViewController::readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
    std::int32_t taskId, const std::string& key, bool& settingsUpdated) {
  // Reading changes nothing here, so the flag is cleared on each call, whatever the caller had in
  // it.
  settingsUpdated = false;
  paneLog(kTag, 3, "[CustomGestureViewController readControlIDPreferencesAssignmentDataForAction]");
  const plist::Value* data =
      delegate_ ? gestures::directionData(delegate_->preferences(), settingsControlId_, directionKey(current_), taskId) : nullptr;
  const plist::Value* value = data ? data->get(key) : nullptr;
  // 0x1f4 in the logged path is 500, the custom set's task ID.
  paneLog(kTag, 3, "-- read preferences[controlIDPreferences][%s][assignments][0x1f4][currentAssignments][%s]"
                   "[assignmentData][%s][%s] = %s",
          taskKeyOfTaskId(settingsControlId_).c_str(), directionKey(current_), taskKeyOfTaskId(taskId).c_str(),
          key.c_str(), value ? value->describe().c_str() : "nil");
  return value ? std::optional<plist::Value>(*value) : std::nullopt;
}

void CustomGestureViewController::setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId,
                                                                                             const std::string& key,
                                                                                             plist::Value value) {
  paneLog(kTag, 3, "[CustomGestureViewController setControlIDPreferencesAssignmentDataForAction]");
  if (!delegate_) return;
  plist::Dictionary* entry = gestures::direction(delegate_->preferences(), settingsControlId_, directionKey(current_));
  // Data is kept per task within a direction, so two tasks on up do not overwrite each other's
  // keys.
  plist::Value* data = entry ? entry->get(kAssignmentKeyAssignmentData) : nullptr;
  plist::Value* task = data && data->isDict() ? data->get(taskKeyOfTaskId(taskId)) : nullptr;
  if (!task || !task->isDict()) return;  // the direction holds no data of this task
  paneLog(kTag, 3, "-- write preferences[controlIDPreferences][%s][assignments][0x1f4][currentAssignments][%s]"
                   "[assignmentData][%s][%s] = %s",
          taskKeyOfTaskId(settingsControlId_).c_str(), directionKey(current_), taskKeyOfTaskId(taskId).c_str(),
          key.c_str(), value.describe().c_str());
  // A null value means "remove the key"; a later read then returns nullopt. The host is not told
  // here, that takes a separate settingsUpdated call.
  if (value.isNull())
    task->remove(key);
  else
    task->set(key, std::move(value));
}

void CustomGestureViewController::settingsUpdated() {
  if (delegate_) delegate_->settingsUpdated();
}

void CustomGestureViewController::setModal(bool modal) {
  if (delegate_) delegate_->setModal(modal);
}

void CustomGestureViewController::deInit() {
  // Table and direction buttons are unhooked first, so that no late click can open an editor again
  // after the removal below.
  if (table_) table_->setAction({});
  for (const auto& [tag, button] : buttons_)
    if (button) QObject::disconnect(button, nullptr, this, nullptr);
  // No undo: closing the page keeps what the directions were given.
  removeOptionsController(false);
}

void CustomGestureViewController::closeSheet() {
  if (!delegate_) return;
  // Disabled at once so that a second click cannot ask the host to close twice.
  ok_->setEnabled(false);
  removeOptionsController(false);
  delegate_->settingsUpdated();
  // Last on purpose: the host owns this controller and may destroy it in response, so no member
  // may be touched afterwards.
  delegate_->requestClose();
}

}  // namespace prefpane
