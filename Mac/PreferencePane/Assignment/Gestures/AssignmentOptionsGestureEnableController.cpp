/*
 * Shows the gesture sets of one control as radio buttons, previews what the selected set does in
 * each direction, and writes the choice into the delegate's preferences. The constructor builds
 * the widgets and text tables, setDelegate() finds the control id under which the settings are
 * kept, and populateContents() then makes the radios from them. The checked radio is the selection
 * that the labels, the stored value and the exported settings start from. For the custom set a
 * second controller slides in over the same view, with this object as its delegate, and goes when
 * its slide back ends.
 */
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"

#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PreferencePane/Assignment/Gestures/GestureSettings.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "AssignmentOptionsGestureEnableController";
// The device picture's place before the picture sizes it (about its centre).
const QRect kDiagramFrame(200, 80, 200, 240);

// The gesture sets: analytics name (empty: none) and the label keys of up, down, left,
// right and button.
struct GestureSet {
  // Used as the key of the text and analytics tables; populateContents() gives radios their task
  // ids as button ids, so a checked id can be looked up in both directly.
  std::int64_t taskId;
  const char* analyticsName;
  // Matched by position with gestures::kDirections in the constructor, so the two orders have to
  // stay the same; a swap would show one direction's text beside another's arrow.
  std::array<const char*, 5> labels;
};
constexpr GestureSet kGestureSets[] = {
    {400, "WindowsNavigationGesture",
     {"MissionControl", "AppExpose", "SwitchBetweenSpaces", "SwitchBetweenSpaces", "MissionControl"}},
    {401, "MediaControlGesture", {"VolumeControl", "VolumeControl", "PreviousSong", "NextSong", "PlayPause"}},
    {402, "FreePanGesture", {"Pan", "Pan", "Pan", "Pan", "SmartZoom"}},
    {403, "AppNavigationGesture", {"MissionControl", "AppExpose", "NavigateBetweenApps", "NavigateBetweenApps", "Launchpad"}},
    {404, "ZoomRotateGesture", {"ZoomIn", "ZoomOut", "RotateLeft", "RotateRight", "SmartZoom"}},
    {500, "CustomGesture", {"TaskNone", "TaskNone", "TaskNone", "TaskNone", "TaskNone"}},
    {406, "", {"ChoiceDisabled", "ChoiceDisabled", "ChoiceDisabled", "ChoiceDisabled", "ChoiceDisabled"}},
};

struct DirectionPicture {
  const char* direction;
  const char* assigned;
  const char* unassigned;
};
// Each direction here also has to be in gestures::kDirections. Otherwise labels_[...] would add a
// null label that is then used, and the at() lookup of the fixed texts would throw.
constexpr DirectionPicture kPictures[] = {{"up", "UpArrow_Selected", "UpArrow"},
                                          {"down", "DownArrow_Selected", "DownArrow"},
                                          {"left", "LeftArrow_Selected", "LeftArrow"},
                                          {"right", "RightArrow_Selected", "RightArrow"},
                                          {"button", "ButtonCircle_Selected", "ButtonCircle"}};

// Changes only the text colour in a copy of the label's palette, which keeps its other colours.
void colour(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}
}  // namespace

// mappings_ reads the member model_, as the parameter has been moved from by then; model_
// therefore has to be declared before mappings_. Without a model the names of device type 3 are
// used. settingsControlId_ is not worked out here but in setDelegate().
AssignmentOptionsGestureEnableController::AssignmentOptionsGestureEnableController(std::shared_ptr<PrefDeviceModel> model,
                                                                                   std::int32_t controlId,
                                                                                   const EditorServices& services)
    : model_(std::move(model)),
      originalControlId_(controlId),
      services_(services),
      mappings_(TaskIdMappings::defaultsForDeviceType(model_ ? model_->deviceType : 3)) {
  for (const GestureSet& set : kGestureSets) {
    for (std::size_t i = 0; i < gestures::kDirections.size(); ++i)
      dictTaskIdToLocalizedTaskNames_[set.taskId][gestures::kDirections[i]] = services_.resources.XlocalizedStringForKey(set.labels[i]);
    // A set with an empty analytics name, such as 406, gets no entry here, and that is what keeps
    // radioAction() from recording an event for it.
    if (*set.analyticsName) gestureNames_[set.taskId] = set.analyticsName;
  }
  view_ = new QWidget;
  view_->setObjectName("GestureEnableOptionsView");
  view_->resize(kWidth, kHeight);
  // The radios, labels and pictures sit in this inner widget, so the whole page can slide away
  // while view_ stays in place.
  content_ = new QWidget(view_);
  content_->setObjectName("gestureButtonControls");
  content_->setGeometry(0, 0, kWidth, kHeight);
  keystrokeparts::paintBackground(view_, CorvaneAdditions::ostrelBlack());
  keystrokeparts::paintBackground(content_, CorvaneAdditions::ostrelBlack());
  group_ = new QButtonGroup(content_);
  group_->setExclusive(true);
  // idClicked comes from user clicks, not from setChecked(), so selecting the stored set in
  // populateContents() does not write settings or record an event.
  QObject::connect(group_, &QButtonGroup::idClicked, this, [this](int) { radioAction(); });
  customize_ = new QPushButton(QString::fromStdString(services_.resources.XlocalizedStringForKey("Customize")), content_);
  customize_->setObjectName("customizeButtonOutlet");
  customize_->setGeometry(16, kHeight - 44, 120, 28);
  // Stays hidden until updateDirectionLabels() finds the custom set selected.
  customize_->hide();
  QObject::connect(customize_, &QPushButton::clicked, this, [this] { customizeButtonClicked(); });
  for (const char* direction : gestures::kDirections) {
    auto* label = new QLabel(content_);
    label->setObjectName(QString(direction) + "ActionLabel");
    label->setWordWrap(true);
    labels_[direction] = label;
    auto* image = new QLabel(content_);
    image->setObjectName(QString(direction) + "SelectedImage");
    imageViews_[direction] = image;
  }
  diagram_ = new QLabel(content_);
  diagram_->setObjectName("mouseDiagramImage");
  diagram_->setGeometry(kDiagramFrame);
  learnMore_ = new QPushButton(QString::fromStdString(services_.resources.XlocalizedStringForKey("Learn more about gestures")),
                               content_);
  learnMore_->setObjectName("learnMoreAboutGestures");
  learnMore_->setFlat(true);
  learnMore_->setGeometry(kWidth - 236, kHeight - 44, 220, 28);
  QObject::connect(learnMore_, &QPushButton::clicked, this, [this] { learnMoreAboutGesturesClicked(); });
  indicatorView_ = new QLabel(content_);
  indicatorView_->setObjectName("buttonIndicatorImage");
  indicatorView_->setGeometry(240, 200, 24, 24);
  // The hints, with the device's noun in them.
  const std::string noun = QString::fromStdString(services_.resources.XlocalizedStringForKey(
                                                      model_ && model_->deviceType == 5 ? "Trackball" : "Mouse"))
                               .toLower()
                               .toStdString();
  auto hint = [&](const char* key, const char* name) {
    QString text = QString::fromStdString(services_.resources.XlocalizedStringForKey(key));
    // The noun was lowercased beforehand because it lands in the middle of the sentence.
    text.replace("%mousetrackball%", QString::fromStdString(noun));
    auto* label = new QLabel(text, content_);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
  };
  holdButton_ = hint("Hold the gesture button while moving the %mousetrackball%", "gestureButtonControls");
  holdFn_ = hint("Hold the Fn key while moving the %mousetrackball%", "fnGestureControls");
  holdFn_->hide();
  layOutLabels();
}

// deInit() lets go of the custom controller while view_, the parent of that controller's view,
// still exists. view_ is a QPointer: if a parent widget has already deleted it, the delete gets
// null and does nothing.
AssignmentOptionsGestureEnableController::~AssignmentOptionsGestureEnableController() {
  deInit();
  delete view_.data();
}

// Places one row for each direction, 56 apart from y 40, with its picture 32 to the left of the
// text. With five directions the hints land at y 40 + 5 * 56 = 320.
void AssignmentOptionsGestureEnableController::layOutLabels() {
  int y = 40;
  for (const char* direction : gestures::kDirections) {
    labels_[direction]->setGeometry(leadSpacing_, y, kWidth - leadSpacing_ - 16, 40);
    imageViews_[direction]->setGeometry(leadSpacing_ - 32, y + 8, 24, 24);
    y += 56;
  }
  holdButton_->setGeometry(leadSpacing_, y, kWidth - leadSpacing_ - 16, 40);
  // Both hints share one rectangle, so at most one of them may be visible; the constructor hides
  // this one.
  holdFn_->setGeometry(leadSpacing_, y, kWidth - leadSpacing_ - 16, 40);
  // Only the width changes here. Radios made later take radioWidth_ when populateContents()
  // creates them, so both orders of calls work.
  for (QAbstractButton* radio : group_->buttons()) radio->resize(radioWidth_, radio->height());
}

void AssignmentOptionsGestureEnableController::setLeadSpacingToVerticalLine(int spacing) {
  leadSpacing_ = spacing;
  layOutLabels();
}

void AssignmentOptionsGestureEnableController::setRadioMatrixWidth(int width) {
  radioWidth_ = width;
  layOutLabels();
}

// Call this before populateContents(), which needs both the delegate's preferences and the id
// found here. Null only clears the delegate. A later delegate has its id looked up again, but the
// picture and the notice are set up just once.
void AssignmentOptionsGestureEnableController::setDelegate(AssignmentOptionsControllerDelegate* delegate) {
  delegate_ = delegate;
  if (!delegate_) return;
  // When no id is found, settingsControlId_ keeps the value it had.
  if (const auto id = gestures::gestureSettingsControlId(delegate_->preferences(), originalControlId_))
    settingsControlId_ = *id;
  if (viewSetUp_) return;
  // The view is set up once the gesture settings control id is known.
  viewSetUp_ = true;
  showDevicePicture();
  assignment::showModalNotificationForHost(this, delegate_, kTag);
}

// Without a delegate callers get a shared dictionary that is emptied on every such call, so reads
// find nothing and writes to it are not kept.
plist::Dictionary& AssignmentOptionsGestureEnableController::preferences() {
  static plist::Dictionary none;
  if (!delegate_) return none = plist::Dictionary();
  return delegate_->preferences();
}

std::vector<QRadioButton*> AssignmentOptionsGestureEnableController::radios() const {
  std::vector<QRadioButton*> out;
  // The cast holds because populateContents(), which fills the group, adds nothing but
  // QRadioButtons.
  for (QAbstractButton* b : group_->buttons()) out.push_back(static_cast<QRadioButton*>(b));
  // Top to bottom on screen, which is the order that populateContents() laid them out in.
  std::sort(out.begin(), out.end(), [](QRadioButton* a, QRadioButton* b) { return a->y() < b->y(); });
  return out;
}

std::optional<std::int64_t> AssignmentOptionsGestureEnableController::selectedSet() const {
  // checkedId() is -1 while nothing is checked; otherwise it is the set's task id.
  const int id = group_ ? group_->checkedId() : -1;
  if (id < 0) return std::nullopt;
  return id;
}

std::string AssignmentOptionsGestureEnableController::localizedTaskName(std::int64_t taskId) const {
  const auto name = mappings_.nameForTaskId(taskId);
  return name ? services_.resources.XlocalizedStringForKey(*name) : std::string();
}

// Reads the sets stored for this control, sorts them and adds a radio for each. Missing settings
// leave the list empty. Radios from an earlier call are not removed, so it is meant to run once
// for a controller.
void AssignmentOptionsGestureEnableController::populateContents() {
  const plist::Dictionary* entry = delegate_ ? gestures::gestureEntry(delegate_->preferences(), settingsControlId_) : nullptr;
  const plist::Dictionary* sets = entry ? entry->getDict(kAssignmentKeyAssignments) : nullptr;
  std::vector<std::pair<std::int64_t, std::int64_t>> ordered;  // (order, task)
  if (sets)
    for (const auto& [key, value] : *sets) {
      const std::optional<std::int64_t> task = taskIdOfTaskKey(key);
      if (!task) {
        paneLog(kTag, 0, "-- task key %s names no gesture set; skipped", key.c_str());
        continue;
      }
      const plist::Value* order = value.get("order");
      // A missing or unreadable order counts as 0. Stored orders 2, none and 1 therefore give the
      // sequence none, 1, 2.
      ordered.emplace_back(order ? order->readInteger().value_or(0) : 0, *task);
    }
  // Stable, so sets with equal order keep the sequence in which the dictionary gave them.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const plist::Value* current = entry ? entry->get(kAssignmentKeyCurrentAssignment) : nullptr;
  // With no readable current assignment this is 0; unless a set has that id, no radio is checked
  // and the direction labels stay blank until a click.
  const std::int64_t stored = current ? current->readInteger().value_or(0) : 0;
  int y = 16;
  for (const auto& [order, task] : ordered) {
    const std::string title = localizedTaskName(task);
    paneLog(kTag, 3, "AssignmentOptionsGestureEnableController -- adding item with name: %s", title.c_str());
    auto* radio = new QRadioButton(QString::fromStdString(title), content_);
    // Rows are 28 apart: y 16, 44, 72 and so on.
    radio->setGeometry(16, y, radioWidth_, 24);
    radio->show();
    y += 28;
    group_->addButton(radio, static_cast<int>(task));
    if (task == stored) {
      paneLog(kTag, 3, "-- selecting item with name: %s", title.c_str());
      radio->setChecked(true);
      // Has to follow setChecked(), because the labels are made from the checked button and not
      // from the stored value.
      updateDirectionLabels();
    }
  }
}

// Handles a click in this order: release what the stored custom set had assigned, store the new
// set, refresh the preview, tell the delegate, then record the event.
void AssignmentOptionsGestureEnableController::radioAction() {
  paneLog(kTag, 3, "[AssignmentOptionsGestureEnableController radioAction]");
  const std::optional<std::int64_t> set = selectedSet();
  if (!set) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  // Runs before the new set is stored, since it recognises the custom set by the stored current
  // assignment, which the next step overwrites.
  unassignCustomGestureIfNeeded();
  // The entry is looked up after the unassigning, which hands the settings to editor callbacks; a
  // pointer taken earlier could be stale if one of them changed the dictionary.
  if (plist::Dictionary* entry = delegate_ ? gestures::gestureEntry(delegate_->preferences(), settingsControlId_) : nullptr)
    entry->set(kAssignmentKeyCurrentAssignment, *set);
  updateDirectionLabels();
  if (delegate_) delegate_->settingsUpdated();
  // Set 401 records "button_remap gesture MediaControlGesture"; a set without a name in the table
  // records nothing.
  if (const auto name = gestureNames_.find(*set); name != gestureNames_.end()) {
    gestureEvents_.push_back(name->second);
    const AssignmentWindow* shown = window();
    // False as well when there is no window.
    const bool colvet = shown && shown->isInColvetEditingMode();
    WindowAnalytics::record(services_.analytics, "button_remap gesture " + name->second,
                            [&](corv::QBAnalytics& analytics) {
                              analytics.gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(
                                  static_cast<std::uint32_t>(settingsControlId_), name->second,
                                  model_ ? model_->modelId : 0, model_ ? model_->extendedModelId : 0, colvet);
                            });
  }
}

// Gives the editor of each direction's task a chance to undo that task. It acts only when the
// stored set is the custom one; a missing or unreadable current assignment ends it at once.
void AssignmentOptionsGestureEnableController::unassignCustomGestureIfNeeded() {
  if (!delegate_) return;
  plist::Dictionary& settings = delegate_->preferences();
  const plist::Dictionary* entry = gestures::gestureEntry(settings, settingsControlId_);
  const plist::Value* current = entry ? entry->get(kAssignmentKeyCurrentAssignment) : nullptr;
  if (!current || current->readInteger() != gestures::kCustomGestureSet) return;
  paneLog(kTag, 3, "[AssignmentOptionsGestureEnableController unassignCustomGestureIfNeeded] -  current selection is "
                   "custom gesture and about to change.");
  for (const char* direction : gestures::kDirections) {
    const std::int64_t task = gestures::directionTask(settings, settingsControlId_, direction);
    const AssignmentOptionsEditorClass* editor = services_.optionEditors.findClassFromTid(task);
    // Many kinds of task may need no undoing: those without an editor, or whose editor sets no
    // unassign callback, are passed over.
    if (!editor || !editor->unassignActionWithAssignmentData) continue;
    const plist::Value* found = gestures::directionData(settings, settingsControlId_, direction, task);
    // Copied because `found` points into the same settings that the callback receives, and a
    // change there could invalidate it while the callback still reads it.
    const std::optional<plist::Value> data = found ? std::optional<plist::Value>(*found) : std::nullopt;
    // The delegate is told once for each direction whose callback returns true. The newly chosen
    // set is not stored yet at this point; radioAction() reports that one itself.
    if (editor->unassignActionWithAssignmentData(data ? &*data : nullptr, settingsControlId_, settings))
      delegate_->settingsUpdated();
  }
}

// Refreshes texts, colours and pictures for the checked set. The custom set is read from the
// preferences direction by direction; the other sets take the texts that the constructor prepared.
// A set found in neither leaves the labels as they were.
void AssignmentOptionsGestureEnableController::updateDirectionLabels() {
  const std::optional<std::int64_t> set = selectedSet();
  if (!set) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  const QColor assigned = CorvaneAdditions::ostrelWhite(), unassigned = CorvaneAdditions::ostrelMediumGray();
  if (*set == gestures::kCustomGestureSet) {
    const plist::Dictionary& settings = preferences();
    for (const DirectionPicture& picture : kPictures) {
      const std::string direction = picture.direction;
      const std::int64_t task = gestures::directionTask(settings, settingsControlId_, direction);
      // Task 0 means that nothing is assigned: the plain picture here and the grey text below.
      images_[direction] = task != 0 ? picture.assigned : picture.unassigned;
      // The marker on the device picture repeats the state of the "button" direction.
      if (direction == "button") indicatorImage_ = images_[direction];
      const plist::Value* data = gestures::directionData(settings, settingsControlId_, direction, task);
      const AssignmentOptionsEditorClass* editor = services_.optionEditors.findClassFromTid(task);
      std::string suffix;
      // The editor's own detail is added after the base text: base A and detail B become "A: B"
      // for the button and "A: ", a line break and B for the four arrows. An empty detail adds no
      // colon.
      if (editor && editor->customDescriptionTextForAssignmentData)
        if (const auto text = editor->customDescriptionTextForAssignmentData(data, corv::ui::UIStrings::of(*view_),
                                                                         services_.resources);
            text && !text->empty())
          suffix = (direction == "button" ? ": " : ": \n") + *text;
      std::string base;
      // An editor that offers a standard description decides the text even when it returns none,
      // which leaves the base empty; the task's localized name is used only without such a
      // callback.
      if (editor && editor->standardDescriptionTextForAssignmentData)
        base = editor->standardDescriptionTextForAssignmentData(data, services_.resources).value_or("");
      else
        base = localizedTaskName(task);
      labels_[direction]->setText(QString::fromStdString(base + suffix));
      colour(labels_[direction], task != 0 ? assigned : unassigned);
    }
  } else if (const auto texts = dictTaskIdToLocalizedTaskNames_.find(*set); texts != dictTaskIdToLocalizedTaskNames_.end()) {
    // The unassigned state is recognised by comparing translated texts, which works because both
    // sides come from the same key. All five directions of set 406 match and turn grey; none of
    // set 400's keys is ChoiceDisabled, so its texts are normally white.
    const std::string disabled = services_.resources.XlocalizedStringForKey("ChoiceDisabled");
    for (const DirectionPicture& picture : kPictures) {
      const std::string& text = texts->second.at(picture.direction);
      labels_[picture.direction]->setText(QString::fromStdString(text));
      const bool none = text == disabled;
      images_[picture.direction] = none ? picture.unassigned : picture.assigned;
      colour(labels_[picture.direction], none ? unassigned : assigned);
    }
    indicatorImage_ = "ButtonCircle_Selected";
  }
  // Done for every selected set, so leaving the custom set also hides the button again.
  customize_->setVisible(*set == gestures::kCustomGestureSet);
  showImages();
}

// Draws what images_ and indicatorImage_ name at the moment, so both have to be updated first. A
// pixel ratio of 2 or more asks for the retina pictures.
void AssignmentOptionsGestureEnableController::showImages() {
  const bool retina = view_->devicePixelRatioF() >= 2.0;
  for (const auto& [direction, image] : images_)
    if (QLabel* view = imageViews_[direction]) view->setPixmap(assignmentPicture(services_.resources, image, retina));
  if (indicatorView_) indicatorView_->setPixmap(assignmentPicture(services_.resources, indicatorImage_, retina));
}

QLabel* AssignmentOptionsGestureEnableController::directionLabel(const std::string& direction) const {
  // Searched with find() because operator[] would add an entry for an unknown direction, and
  // cannot be used in a const method.
  const auto it = labels_.find(direction);
  return it == labels_.end() ? nullptr : it->second.data();
}

std::string AssignmentOptionsGestureEnableController::directionImage(const std::string& direction) const {
  const auto it = images_.find(direction);
  return it == images_.end() ? std::string() : it->second;
}

// Builds the settings of the current selection as a new nested dictionary: control preferences,
// then this control's key, then the chosen set. It changes nothing in the stored preferences.
// Without a selection the result is an empty dictionary and not nullopt.
std::optional<plist::Dictionary> AssignmentOptionsGestureEnableController::additionalAssignmentSettings() {
  const std::optional<std::int64_t> set = selectedSet();
  if (!set) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return plist::Dictionary();
  }
  plist::Dictionary entry{{kAssignmentKeyCurrentAssignment, *set}};
  if (*set == gestures::kCustomGestureSet) {
    const plist::Dictionary& settings = preferences();
    plist::Dictionary directions;
    for (const char* direction : gestures::kDirections) {
      const std::int64_t task = gestures::directionTask(settings, settingsControlId_, direction);
      // Stays empty when the task has no stored data; the direction is still written with its task
      // id.
      plist::Dictionary data;
      if (const plist::Value* stored = gestures::directionData(settings, settingsControlId_, direction, task))
        data.set(taskKeyOfTaskId(task), *stored);
      directions.set(direction, plist::Dictionary{{kAssignmentKeyCurrentAssignment, task},
                                                  {kAssignmentKeyAssignmentData, std::move(data)}});
    }
    // Only the custom set carries its directions along; for the other sets the id alone says what
    // they do.
    entry.set(kAssignmentKeyAssignments,
              plist::Dictionary{{gestures::kCustomGestureKey, plist::Dictionary{{"currentAssignments", std::move(directions)}}}});
  }
  return plist::Dictionary{
      {kAssignmentKeyControlIDPreferences, plist::Dictionary{{taskKeyOfTaskId(settingsControlId_), std::move(entry)}}}};
}

// Starts the move and returns at once, so two calls in a row run side by side. The animation
// deletes itself when it stops, and `done` runs at the end, only while this controller still
// exists.
void AssignmentOptionsGestureEnableController::slide(QWidget* widget, QPoint from, QPoint to, std::function<void()> done) {
  auto* animation = new QPropertyAnimation(widget, "pos", this);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setDuration(kSlideMilliseconds);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  if (done) {
    QPointer<AssignmentOptionsGestureEnableController> self(this);
    QObject::connect(animation, &QPropertyAnimation::finished, this, [self, done] {
      if (self) done();
    });
  }
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AssignmentOptionsGestureEnableController::customizeButtonClicked() {
  // One custom page at a time; custom_ also stays set while the page is sliding out.
  if (custom_) return;
  custom_ = std::make_unique<CustomGestureViewController>(model_, originalControlId_, settingsControlId_, services_);
  // The delegate is set before populateContents(), so the page can already reach the preferences
  // through this object, which forwards its later calls.
  custom_->setDelegate(this);
  custom_->view()->setParent(view_);
  // Parked just right of the visible area, at x kWidth, from where it slides to 0.
  custom_->view()->setGeometry(kWidth, 0, kWidth, kHeight);
  // Needed because setParent() hides a widget.
  custom_->view()->show();
  custom_->populateContents();
  QPointer<AssignmentOptionsGestureEnableController> self(this);
  corv::ui::performLater(this, [self] {
    // By the time this runs the controller may be gone or deInit() may have dropped the page, so
    // both are checked before use.
    if (!self || !self->custom_) return;
    self->slide(self->content_, QPoint(0, 0), QPoint(-kWidth, 0));
    self->slide(self->custom_->view(), QPoint(kWidth, 0), QPoint(0, 0));
    self->customize_->setEnabled(false);
    self->group_->setExclusive(true);
    // The sets and the outer radios are locked while the custom page is open, so the set being
    // edited cannot be switched underneath it; requestClose() unlocks them.
    for (QAbstractButton* b : self->group_->buttons()) b->setEnabled(false);
    if (self->delegate_) self->delegate_->enableAssignmentRadios(false);
  });
}

// Slides the custom page out and the main page back in. With no page open it only refreshes the
// labels.
void AssignmentOptionsGestureEnableController::requestClose() {
  if (!custom_) {
    updateDirectionLabels();
    return;
  }
  // Both slides start from the current positions and not from the end points, so closing during
  // the opening slide does not make the pages jump.
  slide(content_, content_->pos(), QPoint(0, 0));
  slide(custom_->view(), custom_->view()->pos(), QPoint(kWidth, 0), [this] {
    // The page is kept until the slide ends because its view is what moves. It is checked again
    // here, as deInit() or an earlier close may have removed it in the meantime.
    if (custom_) {
      custom_->deInit();
      custom_.reset();
    }
    // The directions may have been edited on the page, so the preview is read anew from the
    // preferences.
    updateDirectionLabels();
    // Enabled only now: while custom_ was still set, a click would have been ignored.
    customize_->setEnabled(true);
  });
  for (QAbstractButton* b : group_->buttons()) b->setEnabled(true);
  if (delegate_) delegate_->enableAssignmentRadios(true);
}

void AssignmentOptionsGestureEnableController::settingsUpdated() {
  // Passes the custom page's call on to the real delegate, as setModal() does too; without one it
  // is dropped.
  if (delegate_) delegate_->settingsUpdated();
}

void AssignmentOptionsGestureEnableController::setModal(bool modal) {
  if (delegate_) delegate_->setModal(modal);
}

// The immediate way out, without a slide: drops the custom page and puts the main page back at x
// 0. Does nothing when no page is open, so it can be called repeatedly, as the destructor may do
// after an owner has.
void AssignmentOptionsGestureEnableController::deInit() {
  if (!custom_) return;
  custom_->deInit();
  custom_.reset();
  if (content_) content_->move(0, 0);
}

// Sets only `create`; the description and unassign callbacks are not filled in here, and
// updateDirectionLabels() and unassignCustomGestureIfNeeded() test for them before calling.
AssignmentOptionsEditorClass AssignmentOptionsGestureEnableController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<AssignmentOptionsGestureEnableController>(std::move(model), controlId, services);
  };
  return editor;
}

}  // namespace prefpane

namespace prefpane {

// Points into the model, so the result must not be kept beyond it; null without a model or without
// properties.
const plist::Dictionary* AssignmentOptionsGestureEnableController::uiProperties() const {
  return model_ && model_->UIProperties ? &*model_->UIProperties : nullptr;
}

// The device's picture, sized to it about the place's centre, and the marker over the
// gesture control at the offsets the device's properties give it on that picture.
void AssignmentOptionsGestureEnableController::showDevicePicture() {
  const plist::Dictionary* ui = uiProperties();
  const std::string name = ui ? ui->getString("mouseDiagramImageName") : std::string();
  QPixmap picture;
  if (!name.empty()) {
    // A plain png in the bundle is tried first; if there is none or it does not load, the picture
    // helper is asked for the same name.
    const std::filesystem::path plain = services_.resources.bundle().pathForResource(name, "png");
    if (!plain.empty()) picture.load(QString::fromStdString(plain.string()));
    if (picture.isNull()) picture = assignmentPicture(services_.resources, name, view_->devicePixelRatioF() >= 2.0);
  }
  // Converts pixels to points: 600 pixels at ratio 2 count as 300. Without a picture the size is 0
  // by 0.
  const QSizeF size = picture.isNull() ? QSizeF(0, 0) : QSizeF(picture.size()) / picture.devicePixelRatio();
  const QRect frame = kDiagramFrame;
  // Centres the picture on the middle of the frame, at 300, 200. A picture of 300 by 400 gets left
  // 200 - (300 - 200) / 2 = 150 and top 80 - (400 - 240) / 2 = 0; without one, left and top are
  // the centre itself.
  const float left = static_cast<float>(frame.x() - (size.width() - frame.width()) / 2);
  const float top = static_cast<float>(frame.y() - (size.height() - frame.height()) / 2);
  diagram_->setPixmap(picture);
  diagram_->setGeometry(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                        static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
  const plist::Dictionary* indicators = ui ? ui->getDict("mouseButtonIndicators") : nullptr;
  // Looked up by the decimal text of settingsControlId_, which is why setDelegate() finds the id
  // before it calls this.
  const plist::Dictionary* marker = indicators ? indicators->getDict(std::to_string(settingsControlId_)) : nullptr;
  // Without a marker entry both offsets are 0 and the marker sits at the picture's top left
  // corner.
  const double dx = marker ? marker->getReal("dx") : 0;
  const double dy = marker ? marker->getReal("dy") : 0;
  // The offset is added to the unrounded corner and rounded once, so two roundings do not add up:
  // 150.4 + 40.4 gives 191, not 190.
  indicatorView_->move(static_cast<int>(std::lround(left + dx)), static_cast<int>(std::lround(top + dy)));
}

void AssignmentOptionsGestureEnableController::learnMoreAboutGesturesClicked() {
  // Recorded for the click itself, even when no link is found below.
  WindowAnalytics::record(services_.analytics, "gestures_learn_more", &corv::QBAnalytics::gesturesLearnMoreButtonClicked);
  const plist::Dictionary* ui = uiProperties();
  std::string link = ui ? ui->getString("learnMoreAboutGestures") : std::string();
  if (link.empty() || locale_.identifier().empty()) return;
  const std::uint32_t modelId = model_ ? model_->modelId : 0;
  const std::uint32_t extendedModelId = model_ ? model_->extendedModelId : 0;
  // Called only after something was opened; it records what was opened, after any change to the
  // link.
  const auto linkOpened = [&](const std::string& opened) {
    WindowAnalytics::record(services_.analytics, "external_link_opened " + opened, [&](corv::QBAnalytics& analytics) {
      analytics.externalLinkOpenedForProductExtended(opened, modelId, extendedModelId);
    });
  };
  // A web link goes to the link opener; other text is taken as the base name of a page in the
  // bundle.
  if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
    if (CorvaneAdditions::region(locale_) == "JP") {
      const AssignmentWindow* shown = window();
      // Without a window the general settings are read from the root "/".
      const plist::Dictionary general = GeneralSettings::read(shown ? shown->generalSettingsRoot() : "/").values;
      const std::string domain = general.getString("makerWebDomain");
      const std::string japanese = general.getString("makerJapaneseWebDomain");
      // Both names must be present: an empty domain would be found at position 0 and put the
      // Japanese one in front of the link. Only the first occurrence is replaced.
      if (!domain.empty() && !japanese.empty())
        if (const auto at = link.find(domain); at != std::string::npos) link.replace(at, domain.size(), japanese);
    }
    // Strict parsing rejects a malformed link instead of repairing it, and then nothing is opened
    // or recorded.
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    if (url.isValid() && services_.links.openLink(url))
      linkOpened(link);
    // A web link ends here even if it failed to open, so it is not tried as a page name.
    return;
  }
  // A page of the window's resources.
  const std::filesystem::path page =
      services_.resources.bundle().pathForResource(link + "-" + CorvaneAdditions::macLanguage(locale_), "html");
  // The name joins link and language: "gestures" with "en" looks for gestures-en.html. If there is
  // no such page, nothing happens.
  if (!page.empty() && services_.links.openResourcePage(page))
    linkOpened(page.string());
}

}  // namespace prefpane
